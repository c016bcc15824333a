// Making, showing, moving, enabling and destroying windows.
#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "user/clipboard.h"
#include "user/input_state.h"
#include "user/menu_layout.h"
#include "user/menu_tracker.h"
#include "user/message_queues.h"
#include "user/timers.h"
#include "user/tracking.h"
#include "user/window_manager.h"
#include "user/window_states.h"
#include "user/window_tree.h"

#include <algorithm>

namespace user {

namespace {

// Counts the top-level windows placed by default, so that each new one is offset from the last;
// shared by all programs in the process.
int g_default_position = 0;

// Unlinks the handle from the one list it is in, the parent's children or the top-level z-order.
// It decides by WS_CHILD, the same test that chose the list at creation.
void remove_from_parent(Window& w) {
    if (w.is_child()) {
        if (Window* parent = find_window(w.parent)) {
            auto& c = parent->children;
            c.erase(std::remove(c.begin(), c.end(), w.handle), c.end());
        }
    } else {
        window_tree().leave_z_order(w.handle);
    }
}

} // namespace

// Reports the client size, then the position. Width and height are packed low word first: 300 by
// 200 travels as 0x00C8012C.
void send_size_and_move(Window& w) {
    HWND hwnd = w.handle;
    RECT c = client_rect_in_window(w);
    const WPARAM kind = w.minimized ? SIZE_MINIMIZED : w.maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessage(
        hwnd, WM_SIZE, kind,
        MAKELPARAM(static_cast<WORD>(c.right - c.left), static_cast<WORD>(c.bottom - c.top)));
    // The WM_SIZE handler may have destroyed the window, so w can't be used any more and the
    // handle is looked up again.
    if (Window* again = find_window(hwnd)) {
        // A child reports its rect's corner in its parent's client area; a top-level window
        // reports where its client area starts on the screen.
        POINT origin = again->is_child() ? POINT{again->rect.left, again->rect.top}
                                         : client_origin_screen(*again);
        SendMessage(hwnd, WM_MOVE, 0,
                    MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
    }
}

// Builds the window, links it into the tree, then lets its procedure agree through WM_NCCREATE and
// WM_CREATE before sizing and showing it. Each message may destroy the window, so after each one
// the handle is looked up again, and the result is 0 if it has gone.
HWND create_window(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                   int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param,
                   BeforeCreate before, void* context) {
    WindowTree* tree = Current<WindowTree>::find();
    if (!tree)
        return 0;
    WindowClass* cls = find_class(class_name, instance);
    if (!cls)
        return 0;
    bool child = (style & WS_CHILD) != 0;
    // A child needs an existing parent. For a top-level window the parent argument only names an
    // owner and may be 0.
    Window* parent_window = find_window(parent);
    if (child && !parent_window)
        return 0;

    auto window = std::make_unique<Window>();
    Window& w = *window;
    w.handle = tree->new_handle();
    w.cls = cls;
    w.proc = cls->proc;
    w.ex_style = ex_style;
    w.instance = instance;
    w.task = current_task_instance();
    w.text = title ? title : "";
    w.extra.assign(static_cast<size_t>(cls->window_extra), 0);
    bool show_after = false;
    if (child) {
        w.parent = parent;
        // For a child the menu argument carries its control id, and w.menu stays 0.
        w.id = menu;
        w.style = style;
        // Only x and width are tested for CW_USEDEFAULT; each takes its partner, y or height, with
        // it. Children get zeros, while top-level windows get a computed place and size.
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (width == CW_USEDEFAULT)
            width = height = 0;
    } else {
        // Ownership is between top-level windows, so a child given as the parent is replaced by
        // the top-level window it belongs to.
        if (Window* owner = top_level_of(parent_window))
            w.owner = owner->handle;
        show_after = (style & WS_VISIBLE) != 0;
        // A top-level window is created hidden and shown at the end through ShowWindow, so that
        // activation and erasing happen after WM_CREATE has succeeded. A child keeps WS_VISIBLE
        // from the start.
        w.style = style & ~WS_VISIBLE;
        if ((style & WS_POPUP) == 0)
            w.style |= WS_CLIPSIBLINGS;
        int screen_w = gdi::gdi().screen().width();
        int screen_h = gdi::gdi().screen().height();
        if (x == CW_USEDEFAULT) {
            // Steps diagonally and starts over after eight windows: 0, 16, 32 up to 112, then 0
            // again.
            x = y = 16 * (g_default_position++ % 8);
        }
        if (width == CW_USEDEFAULT) {
            width = screen_w * 3 / 4;
            height = screen_h * 3 / 4;
        }
        w.menu = menu;
        // A menu passed by the caller wins over the class's. Names of the form "#12" come from
        // class_name_text and are turned back into the number 12; others are loaded by name.
        if (!w.menu && !cls->menu_name.empty()) {
            const std::string& name = cls->menu_name;
            w.menu = name[0] == '#'
                         ? LoadMenu(cls->instance,
                                    MAKEINTRESOURCE(static_cast<WORD>(std::stoi(name.substr(1)))))
                         : LoadMenu(cls->instance, name.c_str());
        }
    }
    // Negative sizes are treated as 0. The sums are cut to 16 bits, the width of a RECT's fields.
    w.rect = RECT{static_cast<int16_t>(x), static_cast<int16_t>(y),
                  static_cast<int16_t>(x + std::max(width, 0)),
                  static_cast<int16_t>(y + std::max(height, 0))};
    w.normal_rect = w.rect;
    // Made minimised or maximised, it is put so once it exists.
    const DWORD initial_state = w.style & (WS_MINIMIZE | WS_MAXIMIZE);
    // The bits are taken out so that the window is first built at its normal size, with
    // normal_rect as the place to return to. set_placement applies the state after WM_CREATE.
    w.style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    update_menu_height(w);
    ensure_surface(w);
    HWND hwnd = w.handle;
    // The tree takes ownership here. Moving the unique_ptr doesn't move the Window, so w still
    // refers to it for the hook below.
    tree->add(std::move(window));
    if (child)
        parent_window->children.push_back(hwnd);
    // The caller's hook sees a linked window that has not yet been sent WM_NCCREATE, so what it
    // attaches is in place for that first message.
    if (before)
        before(w, context);

    // Carries the resolved position and size but the style and menu as the caller gave them,
    // including WS_VISIBLE and without the class's menu. It lives on the stack, so its address is
    // good only during the two sends below.
    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = static_cast<int16_t>(width);
    cs.cy = static_cast<int16_t>(height);
    cs.x = static_cast<int16_t>(x);
    cs.y = static_cast<int16_t>(y);
    cs.style = static_cast<LONG>(style);
    cs.lpszName = title;
    cs.lpszClass = class_name;
    cs.dwExStyle = ex_style;
    auto lp = static_cast<LPARAM>(reinterpret_cast<intptr_t>(&cs));
    // Zero from WM_NCCREATE refuses the window. DestroyWindow then undoes the linking, and merely
    // returns FALSE if the procedure has already destroyed it.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, lp) || !find_window(hwnd)) {
        DestroyWindow(hwnd);
        return 0;
    }
    // Here the refusal is -1, not 0, so a procedure that returns 0 for WM_CREATE accepts the
    // window.
    if (SendMessage(hwnd, WM_CREATE, 0, lp) == -1 || !find_window(hwnd)) {
        DestroyWindow(hwnd);
        return 0;
    }
    send_size_and_move(*find_window(hwnd));
    Window* created = find_window(hwnd);
    if (!created)
        return 0;
    // If both bits were given, minimised wins.
    if (initial_state)
        set_placement(*created,
                      (initial_state & WS_MINIMIZE) ? Placement::Minimized : Placement::Maximized);
    if (!(created = find_window(hwnd)))
        return 0;
    // A visible child doesn't go through ShowWindow, so its first erase and frame are arranged
    // here.
    if (child && created->visible_flag()) {
        invalidate_window(*created, nullptr, true, true);
        created->frame_dirty = true;
        erase_now(*created);
    }
    if (show_after)
        ShowWindow(hwnd, SW_SHOW);
    return find_window(hwnd) ? hwnd : 0;
}

} // namespace user

using namespace user;

HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    return create_window(0, class_name, title, style, x, y, width, height, parent, menu, instance,
                         param);
}

HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    void* param) {
    return create_window(ex_style, class_name, title, style, x, y, width, height, parent, menu,
                         instance, param);
}

// Takes a window apart in a fixed order: hide it, pass on focus and activation, destroy what it
// owns, send WM_DESTROY, destroy its children, send WM_NCDESTROY, then remove every record of the
// handle. The handle stays valid through both messages, so handlers can still use it.
BOOL DestroyWindow(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (!w)
        return FALSE;
    // A handler may call DestroyWindow again for the same window. The flag makes that inner call
    // return at once, leaving the work to the outer one.
    if (w->destroying)
        return TRUE;
    w->destroying = true;
    InputState& input = input_state();
    WindowTree& tree = window_tree();

    // Hidden first, so that the focus and the activation move on before it goes.
    if (w->visible_flag()) {
        if (w->is_child())
            invalidate_parent_area(*w);
        w->style &= ~WS_VISIBLE;
    }
    focus_lost_with(hwnd);
    if (!w->is_child() && input.active == hwnd)
        activate_next(hwnd);

    // Its menus close with it, not at the menu loop's next message.
    if (Tracking* shown = Current<Tracking>::find();
        shown && shown->menu && shown->menu->owner() == hwnd)
        shown->menu->close();

    // The windows it owns go before it.
    std::vector<HWND> owned;
    // Collected before any is destroyed, because each destruction takes a handle out of the
    // z-order being walked.
    for (HWND top : tree.z_order())
        if (Window* o = find_window(top); o && o->owner == hwnd)
            owned.push_back(top);
    for (HWND o : owned)
        DestroyWindow(o);

    SendMessage(hwnd, WM_DESTROY, 0, 0);
    if (Window* again = find_window(hwnd)) {
        // Copied, since each child removes itself from the live list through remove_from_parent.
        // Children go after their parent's WM_DESTROY, so its handler can still read its controls.
        std::vector<HWND> children = again->children;
        for (HWND c : children)
            DestroyWindow(c);
    }
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);

    w = find_window(hwnd);
    if (!w)
        return TRUE;
    // Its menus go with it.
    const HMENU menus[] = {w->is_child() ? HMENU{0} : w->menu, w->system_menu};
    // Both fields are cleared before the menus are destroyed, so the window never holds a dead
    // menu handle.
    w->menu = 0;
    w->system_menu = 0;
    for (HMENU menu : menus)
        if (menu)
            DestroyMenu(menu);
    // A modal loop waiting for its dialog's next message learns that it has gone.
    if (w->dialog && w->dialog->modal)
        PostMessage(0, WM_NULL, 0, 0);
    input.forget(hwnd);
    remove_from_parent(*w);
    // Owned windows whose owner goes on living elsewhere keep no dangling owner.
    tree.for_each([&](Window& other) {
        // Covers windows that were given this owner after the list above was collected, for
        // instance by a handler of WM_DESTROY.
        if (other.owner == hwnd)
            other.owner = 0;
    });
    message_queues().drop_window(hwnd);
    timer_table().drop_window(hwnd);
    clipboard().window_destroyed(hwnd);
    // Comes last, after the queues, timers and clipboard have dropped the handle; w must not be
    // used beyond this point.
    tree.erase(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return find_window(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = find_window(hwnd);
    return w && is_visible(*w) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = find_window(hwnd);
    return w && w->enabled_flag() ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = find_window(hwnd);
    return w && w->minimized ? TRUE : FALSE;
}

// Returns whether the window was disabled before. WM_ENABLE is sent only on a real change, so
// enabling an enabled window does nothing.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = find_window(hwnd);
    if (!w)
        return FALSE;
    BOOL was_disabled = w->enabled_flag() ? FALSE : TRUE;
    if (enable && was_disabled) {
        w->style &= ~WS_DISABLED;
        w->frame_dirty = true;
        SendMessage(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !was_disabled) {
        w->style |= WS_DISABLED;
        w->frame_dirty = true;
        InputState& input = input_state();
        // A disabled window can't keep the keyboard, nor can anything inside it; the mouse capture
        // is dropped by the same rule.
        if (input.focus && is_descendant(hwnd, input.focus))
            SetFocus(0);
        if (input.capture && is_descendant(hwnd, input.capture))
            input.capture = 0;
        SendMessage(hwnd, WM_ENABLE, FALSE, 0);
    }
    return was_disabled;
}

BOOL ShowWindow(HWND hwnd, int show) {
    Window* w = find_window(hwnd);
    if (!w)
        return FALSE;
    // The result is the visibility before the call, not success.
    BOOL was_visible = w->visible_flag() ? TRUE : FALSE;
    InputState& s = input_state();
    if (show == SW_HIDE) {
        if (!was_visible)
            return FALSE;
        // Sent while the window is still visible, and the handler may destroy it, hence the new
        // lookup.
        SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
        w = find_window(hwnd);
        if (!w)
            return was_visible;
        if (w->is_child())
            invalidate_parent_area(*w);
        w->style &= ~WS_VISIBLE;
        // The focus may be on a control inside the hidden window, so descendants count too.
        if (s.focus && is_descendant(hwnd, s.focus)) {
            if (w->is_child())
                SetFocus(0);
            else
                s.focus = 0;
        }
        if (!w->is_child() && s.active == hwnd)
            activate_next(hwnd);
        return was_visible;
    }
    // The placement before the change is compared with the target throughout; equal values mean
    // that only visibility is at stake.
    const Placement now = placement_of(*w);
    Placement target = now;
    switch (show) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        target = Placement::Minimized;
        break;
    case SW_SHOWMAXIMIZED:
        target = Placement::Maximized;
        break;
    case SW_RESTORE:
        // Restoring an icon goes back to maximised if it was made from a maximised window;
        // anything else goes to normal size.
        target = now == Placement::Minimized && w->restore_to_maximized ? Placement::Maximized
                                                                        : Placement::Normal;
        break;
    case SW_SHOWNORMAL:
    case SW_SHOWNOACTIVATE:
        target = Placement::Normal;
        break;
    default: // SW_SHOW, SW_SHOWNA: as it is
        break;
    }
    // SW_MINIMIZE doesn't activate, while SW_SHOWMINIMIZED does, which is why the two part ways
    // here after sharing a target above.
    const bool activate = !w->is_child() && show != SW_SHOWNA && show != SW_SHOWNOACTIVATE &&
                          show != SW_SHOWMINNOACTIVE && show != SW_MINIMIZE;
    // An icon asked to open may refuse.
    if (now == Placement::Minimized && target != now && was_visible &&
        !SendMessage(hwnd, WM_QUERYOPEN, 0, 0))
        target = now;
    if (!(w = find_window(hwnd)))
        return FALSE;
    if (!was_visible) {
        SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
        w = find_window(hwnd);
        if (!w)
            return FALSE;
    }
    // Set before the placement changes, so set_placement works on a window that already counts as
    // shown.
    w->style |= WS_VISIBLE;
    if (target != now) {
        set_placement(*w, target);
        if (!(w = find_window(hwnd)))
            return was_visible;
    }
    if (!was_visible || target != now) {
        w->frame_dirty = true;
        invalidate_window(*w, nullptr, true, true);
        // A window is erased the moment it shows; its WM_PAINT comes later and draws on that.
        erase_now(*w);
    }
    if (target == Placement::Minimized && target != now)
        window_minimized(*w);
    if (!(w = find_window(hwnd)))
        return was_visible;
    if (w->is_child()) {
        // A child shown large again comes to the top of its siblings, as the one worked in.
        if (target != now && target != Placement::Minimized)
            BringWindowToTop(hwnd);
        return was_visible;
    }
    // Raised even for the commands that don't activate; those leave the active window as it was.
    window_tree().raise(hwnd);
    // For an active window, SW_MINIMIZE leaves activate false and target Minimized, so it ends in
    // activate_next and the activation passes on instead of staying with the icon.
    if (activate)
        activate_window(hwnd, WA_ACTIVE);
    else if (target == Placement::Minimized && show == SW_MINIMIZE && s.active == hwnd)
        activate_next(hwnd);
    // An icon that stayed active had no focus; opened again, it takes the keyboard back.
    if (now == Placement::Minimized && target != now && s.active == hwnd && s.focus == 0)
        SetFocus(hwnd);
    return was_visible;
}

// Paints at once, without waiting for the message loop, whatever in this window and its
// descendants is invalid and visible.
void UpdateWindow(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (!w || !is_visible(*w))
        return;
    paint_frames();
    // The list grows while it is walked, level by level, so a parent comes before its children.
    // Siblings are added from the bottom up, so the topmost paints last and ends up over the
    // others.
    std::vector<HWND> order{hwnd};
    for (size_t i = 0; i < order.size(); ++i)
        if (Window* x = find_window(order[i]))
            for (auto c = x->children.rbegin(); c != x->children.rend(); ++c)
                order.push_back(*c);
    for (HWND h : order) {
        // A parent painted over its children's borders: they are drawn again first.
        paint_frames();
        Window* x = find_window(h);
        // Looked up and tested again for each handle, as an earlier WM_PAINT may have destroyed,
        // hidden or validated this window.
        if (x && x->invalid && is_visible(*x)) {
            SendMessage(h, WM_PAINT, 0, 0);
            validate_after_paint(h);
        }
    }
}

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int width, int height, UINT flags) {
    Window* w = find_window(hwnd);
    if (!w)
        return FALSE;
    RECT old = w->rect;
    RECT r = w->rect;
    // Moving keeps the size: (10,10)-(110,60) moved to (200,5) becomes (200,5)-(300,55). With
    // SWP_NOMOVE, x and y are ignored.
    if (!(flags & SWP_NOMOVE)) {
        int cw = r.right - r.left, ch = r.bottom - r.top;
        r = RECT{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + cw),
                 static_cast<int16_t>(y + ch)};
    }
    // An icon moves but keeps its size.
    if (!(flags & SWP_NOSIZE) && !w->minimized) {
        r.right = static_cast<int16_t>(r.left + std::max(width, 0));
        r.bottom = static_cast<int16_t>(r.top + std::max(height, 0));
    }
    bool moved = r.left != old.left || r.top != old.top;
    bool sized = (r.right - r.left) != (old.right - old.left) ||
                 (r.bottom - r.top) != (old.bottom - old.top);
    bool redraw = !(flags & SWP_NOREDRAW);
    // Done while rect still holds the old place, so that the parent repaints what the child
    // uncovers.
    if ((moved || sized) && w->is_child() && w->visible_flag())
        invalidate_parent_area(*w);
    w->rect = r;
    if (w->minimized) {
        // The place is remembered, so that the icon returns to it the next time the window is
        // minimised.
        w->icon_position = POINT{r.left, r.top};
        w->icon_placed = true;
    }
    if (sized) {
        // The menu bar is laid out for the window's width, so its height is worked out again
        // before the client area is used for painting.
        update_menu_height(*w);
        ensure_surface(*w);
        w->frame_dirty = true;
        // A resized top-level surface lost its pixels: it is painted again whatever the flags.
        if (redraw || !w->is_child())
            invalidate_window(*w, nullptr, true, true);
    } else if (moved && w->is_child() && redraw) {
        w->frame_dirty = true;
        invalidate_window(*w, nullptr, true, true);
    }
    // HWND_TOP is the one position handled, and for top-level windows only. Raising here doesn't
    // activate.
    if (!(flags & SWP_NOZORDER) && !w->is_child() && insert_after == HWND_TOP)
        window_tree().raise(hwnd);
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    // Sent last, once rect, surface and visibility are settled, and even with SWP_NOREDRAW. A
    // change of either size or place sends both messages.
    if (Window* again = find_window(hwnd); again && (moved || sized))
        send_size_and_move(*again);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    // SWP_NOZORDER makes the 0 passed as insert_after meaningless, so moving doesn't raise the
    // window.
    return SetWindowPos(hwnd, 0, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// A child goes to the top of its siblings; the top-level window it belongs to comes to the
// top and is activated, so that what is on top is always the active window.
BOOL BringWindowToTop(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (!w)
        return FALSE;
    if (w->is_child()) {
        if (Window* parent = find_window(w->parent)) {
            auto& siblings = parent->children;
            // Does nothing to a child that is already on top, which avoids a needless repaint.
            if (auto it = std::find(siblings.begin(), siblings.end(), hwnd);
                it != siblings.end() && it != siblings.begin()) {
                siblings.erase(it);
                // Erasing and reinserting keeps the others in order: A, B, C with C brought up
                // becomes C, A, B.
                siblings.insert(siblings.begin(), hwnd);
                InvalidateRect(hwnd, nullptr, TRUE);
                // Captions show which sibling is on top.
                for (HWND sibling : siblings)
                    if (Window* other = find_window(sibling))
                        other->frame_dirty = true;
            }
        }
    }
    Window* top = top_level_of(w);
    if (!top)
        return FALSE;
    // Runs even if the child was already on top, so the call always activates the top-level window
    // it belongs to.
    activate_window(top->handle, WA_ACTIVE);
    return TRUE;
}
