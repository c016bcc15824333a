// What a window holds and how windows relate: texts, window words, parents and owners, and
// the searches over them.
#include "gdi/rect.h"
#include "kernel/ansi_text.h"
#include "kernel/modules.h"
#include "user/proc_tokens.h"
#include "user/window_manager.h"
#include "user/window_tree.h"

#include <algorithm>
#include <cstring>

using namespace user;

namespace {

// These three are the case labels of GetWindowLong and SetWindowLong for windows that have a
// DialogState. They are tried before the extra bytes, so on a dialog they hide whatever lies at
// the same offsets in the extra block.
constexpr int dwl_msgresult = DWL_MSGRESULT;
constexpr int dwl_dlgproc = DWL_DLGPROC;
constexpr int dwl_user = DWL_USER;

using gdi::contains;

// Gives the live list that orders a window among its siblings, not a copy: the tree's z-order for
// a top-level window, the parent's children for a child. A child whose parent can't be found has
// no list, and callers must test for null.
const std::vector<HWND>* sibling_list(const Window& w) {
    if (!w.is_child())
        return &window_tree().z_order();
    Window* parent = find_window(w.parent);
    return parent ? &parent->children : nullptr;
}

} // namespace

void SetWindowText(HWND hwnd, LPCSTR text) {
    // The text travels as a message, so the window's procedure decides what to do with it. Null
    // becomes an empty string, so no handler sees a null pointer from here.
    SendMessage(hwnd, WM_SETTEXT, 0,
                static_cast<LPARAM>(reinterpret_cast<intptr_t>(text ? text : "")));
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    // Terminated before the send, so that the caller has a valid empty string even if the window
    // is gone or its procedure ignores WM_GETTEXT.
    buffer[0] = '\0';
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size),
                                        static_cast<LPARAM>(reinterpret_cast<intptr_t>(buffer))));
}

int GetWindowTextLength(HWND hwnd) {
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

WORD GetWindowWord(HWND hwnd, int index) {
    Window* w = find_window(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWW_HINSTANCE:
        return w->instance;
    case GWW_HWNDPARENT:
        // One index serves two relations: a child answers its parent and a top-level window its
        // owner, the same choice GetParent makes.
        return w->is_child() ? w->parent : w->owner;
    case GWW_ID:
        return static_cast<WORD>(w->id);
    default:
        // Negative indexes not named above and words that would run past the block give 0. With 2
        // extra bytes only index 0 is readable.
        if (index >= 0 && static_cast<size_t>(index) + 2 <= w->extra.size())
            return static_cast<WORD>(w->extra[index] | (w->extra[index + 1] << 8));
        return 0;
    }
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    Window* w = find_window(hwnd);
    if (!w)
        return 0;
    WORD old = GetWindowWord(hwnd, index);
    switch (index) {
    case GWW_HINSTANCE:
        w->instance = value;
        break;
    case GWW_ID:
        w->id = value;
        break;
    case GWW_HWNDPARENT:
        // Only an owner can be changed this way. A child's parent is also recorded in the parent's
        // children list, and SetParent is what keeps the two in step.
        if (!w->is_child())
            w->owner = value;
        break;
    default:
        if (index >= 0 && static_cast<size_t>(index) + 2 <= w->extra.size()) {
            w->extra[index] = static_cast<uint8_t>(value & 0xFF);
            w->extra[index + 1] = static_cast<uint8_t>(value >> 8);
        }
    }
    return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
    Window* w = find_window(hwnd);
    if (!w)
        return 0;
    // A dialog's own values come first; an index that isn't one of them falls through to the
    // general cases below.
    if (w->dialog) {
        switch (index) {
        case dwl_msgresult:
            return w->dialog->msg_result;
        case dwl_dlgproc:
            return token_of(reinterpret_cast<WNDPROC>(reinterpret_cast<void*>(w->dialog->proc)));
        case dwl_user:
            return w->dialog->user_data;
        default:
            break;
        }
    }
    switch (index) {
    case GWL_WNDPROC:
        return token_of(w->proc);
    case GWL_STYLE:
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->ex_style);
    default:
        if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size()) {
            uint32_t v = 0;
            // Built from the highest byte down, so the block is little-endian whatever the host:
            // bytes 78 56 34 12 give 0x12345678. SetWindowLong writes them in the same order.
            for (int i = 3; i >= 0; --i)
                v = (v << 8) | w->extra[index + i];
            return static_cast<LONG>(v);
        }
        // Reached by indexes that have no full four bytes, which includes the negative word
        // indexes such as GWW_ID, so a window word can be read through the long call as well.
        return GetWindowWord(hwnd, index);
    }
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    Window* w = find_window(hwnd);
    if (!w)
        return 0;
    // Taken through GetWindowLong before any change, so the old value follows the same
    // dialog-first rules as the write. For a procedure it is a token that can be passed back here
    // to restore it, which is how subclassing chains work.
    LONG old = GetWindowLong(hwnd, index);
    if (w->dialog) {
        switch (index) {
        case dwl_msgresult:
            w->dialog->msg_result = value;
            return old;
        case dwl_dlgproc:
            // A value that isn't a known token leaves the dialog procedure as it was, and the old
            // token is still returned.
            if (WNDPROC p = proc_from_token(value))
                w->dialog->proc = reinterpret_cast<DLGPROC>(reinterpret_cast<void*>(p));
            return old;
        case dwl_user:
            w->dialog->user_data = value;
            return old;
        default:
            break;
        }
    }
    switch (index) {
    case GWL_WNDPROC:
        // The same rule as for dialog procedures: w->proc is replaced only when the token
        // resolves, so it never becomes null here.
        if (WNDPROC p = proc_from_token(value))
            w->proc = p;
        break;
    case GWL_STYLE:
        w->style = static_cast<DWORD>(value);
        // Caption, border and scroll bars are all derived from the style bits, so the frame has to
        // be drawn again. Setting the flag also tells the session, through PaintFlag.
        w->frame_dirty = true;
        break;
    case GWL_EXSTYLE:
        w->ex_style = static_cast<DWORD>(value);
        break;
    default:
        if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size()) {
            auto v = static_cast<uint32_t>(value);
            for (int i = 0; i < 4; ++i)
                w->extra[index + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
        } else {
            // Mirrors the fallback in GetWindowLong; only the low 16 bits of the value are stored.
            SetWindowWord(hwnd, index, static_cast<WORD>(value));
        }
    }
    return old;
}

// Top-level windows answer 0, because only children are given an id at creation.
int GetDlgCtrlID(HWND hwnd) {
    Window* w = find_window(hwnd);
    return w && w->is_child() ? static_cast<int>(w->id) : 0;
}

HWND GetParent(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (!w)
        return 0;
    return w->is_child() ? w->parent : w->owner;
}

// Moves a child from one children list to another and returns the old parent. Top-level windows
// are refused, as they live in the tree's z-order instead. The child's rect isn't converted: the
// same numbers now count from the new parent's client area.
HWND SetParent(HWND hwnd, HWND parent) {
    Window* w = find_window(hwnd);
    Window* p = find_window(parent);
    if (!w || !w->is_child() || !p)
        return 0;
    HWND old = w->parent;
    if (Window* op = find_window(old)) {
        // The old parent's entry must go, or the child would be found, enumerated and painted
        // under both parents.
        auto& c = op->children;
        c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
    }
    w->parent = parent;
    // Lists run top first, so the child arrives at the bottom of its new siblings.
    p->children.push_back(hwnd);
    // Under a shown parent it may be seen for the first time, with what it had to paint.
    expect_painting();
    return old;
}

HWND GetDesktopWindow() {
    const WindowTree* tree = Current<WindowTree>::find();
    return tree ? tree->desktop() : 0;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    // is_descendant also accepts the window itself, so the inequality is what stops a window from
    // being its own child.
    return parent != hwnd && is_descendant(parent, hwnd) ? TRUE : FALSE;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    Window* w = find_window(hwnd);
    if (!w)
        return 0;
    if (relation == GW_OWNER)
        return w->is_child() ? 0 : w->owner;
    // The front of the list is the topmost child, not the first one created once siblings have
    // been reordered.
    if (relation == GW_CHILD)
        return w->children.empty() ? 0 : w->children.front();
    const std::vector<HWND>* siblings = sibling_list(*w);
    if (!siblings || siblings->empty())
        return 0;
    // If the window isn't in its own sibling list, this is the end iterator: next and previous
    // then give 0, while first and last still answer from the list.
    auto it = std::find(siblings->begin(), siblings->end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings->front();
    case GW_HWNDLAST:
        return siblings->back();
    case GW_HWNDNEXT:
        return it != siblings->end() && it + 1 != siblings->end() ? *(it + 1) : 0;
    case GW_HWNDPREV:
        return it != siblings->end() && it != siblings->begin() ? *(it - 1) : 0;
    default:
        return 0;
    }
}

HWND GetTopWindow(HWND hwnd) {
    // No window means the topmost top-level window; otherwise it is the topmost child.
    if (hwnd == 0) {
        const WindowTree* tree = Current<WindowTree>::find();
        return tree && !tree->z_order().empty() ? tree->z_order().front() : 0;
    }
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetNextWindow(HWND hwnd, UINT relation) {
    return GetWindow(hwnd, relation);
}

// Walks the top-level windows from the top and returns the first that passes both tests. A null
// class name or title matches anything, and case is ignored. Windows already being destroyed are
// skipped, since their handles are about to vanish.
HWND FindWindow(LPCSTR class_name, LPCSTR title) {
    const WindowTree* tree = Current<WindowTree>::find();
    if (!tree)
        return 0;
    for (HWND h : tree->z_order()) {
        Window* w = find_window(h);
        if (!w || w->destroying)
            continue;
        if (class_name && w->cls && !kernel::ansi_equal_nocase(w->cls->name, class_name))
            continue;
        if (title && !kernel::ansi_equal_nocase(w->text, title))
            continue;
        return h;
    }
    return 0;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
    const WindowTree* tree = Current<WindowTree>::find();
    if (!tree || !proc)
        return FALSE;
    // A copy, because the callback may create, raise or destroy windows and so change the live
    // order. Handles that died on the way are skipped by the find_window test.
    std::vector<HWND> all = tree->z_order();
    for (HWND h : all)
        if (find_window(h) && !proc(h, param))
            return FALSE;
    return TRUE;
}

// Visits each child and then its whole subtree before the next sibling, and returns FALSE as soon
// as the callback stops the walk.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
    Window* w = find_window(parent);
    if (!w || !proc)
        return FALSE;
    // Copied for the same reason as in EnumWindows: the callback may change this list, or destroy
    // the parent that holds it.
    std::vector<HWND> children = w->children;
    for (HWND h : children) {
        if (!find_window(h))
            continue;
        if (!proc(h, param))
            return FALSE;
        // The recursive call also returns FALSE when the callback has just destroyed h, which must
        // not end the walk. So FALSE counts as a stop only if h still exists and has children on
        // which the callback could have stopped.
        if (!EnumChildWindows(h, proc, param) && find_window(h) &&
            !find_window(h)->children.empty())
            return FALSE;
    }
    return TRUE;
}

HTASK GetWindowTask(HWND hwnd) {
    Window* w = find_window(hwnd);
    // Window::task holds a task's instance, which is mapped to its task handle here; an unknown
    // window or no task gives 0.
    return w && w->task ? kernel::task_handle(w->task) : 0;
}

BOOL EnumTaskWindows(HTASK task, WNDENUMPROC proc, LPARAM param) {
    const WindowTree* tree = Current<WindowTree>::find();
    if (!tree || !proc)
        return FALSE;
    std::vector<HWND> all = tree->z_order();
    // The task is compared anew for each handle, just before the callback, so windows that an
    // earlier callback destroyed don't take part.
    for (HWND h : all)
        if (find_window(h) && GetWindowTask(h) == task && !proc(h, param))
            return FALSE;
    return TRUE;
}

// Looks one level deep only, in the parent's client coordinates. Hidden children are passed over
// but disabled ones are found, unlike in WindowFromPoint.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
    Window* w = find_window(parent);
    if (!w)
        return 0;
    for (HWND c : w->children) {
        Window* child = find_window(c);
        if (child && child->visible_flag() && contains(child->rect, point))
            return c;
    }
    RECT client;
    GetClientRect(parent, &client);
    // Hitting no child gives the parent itself, and a point outside its client area gives 0.
    return contains(client, point) ? parent : 0;
}

// Finds the topmost visible top-level window under a screen point, then goes down one child level
// at a time until no child takes the point.
HWND WindowFromPoint(POINT point) {
    const WindowTree* tree = Current<WindowTree>::find();
    if (!tree)
        return 0;
    for (HWND h : tree->z_order()) {
        Window* w = find_window(h);
        if (!w || !is_visible(*w) || !contains(w->rect, point))
            continue;
        HWND found = h;
        for (;;) {
            Window* cur = find_window(found);
            // Converted afresh from the screen point at each level, because child rects are
            // relative to the client area of the window now being searched.
            POINT local = point;
            ScreenToClient(found, &local);
            // Children show only inside their parent's client area: a maximised child's
            // hidden caption does not take the clicks on its parent's menu bar.
            RECT client;
            GetClientRect(found, &client);
            // Over the caption, border, menu or scroll bars the window itself is the answer. A
            // minimised window has an empty client area, so the search ends at its icon.
            if (!contains(client, local))
                return found;
            HWND next = 0;
            for (HWND c : cur->children) {
                Window* child = find_window(c);
                // Hidden and disabled children let the point through to siblings beneath them or
                // to the parent. The list runs top first, so the first match is the one on top.
                if (child && child->visible_flag() && child->enabled_flag() &&
                    contains(child->rect, local)) {
                    next = c;
                    break;
                }
            }
            if (!next)
                return found;
            found = next;
        }
    }
    return 0;
}
