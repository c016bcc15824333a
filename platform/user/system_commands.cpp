// DefWindowProc's part for a window's frame (system_commands.h): presses, double clicks,
// system commands, the menu keys and the cursors.
#include "user/system_commands.h"

#include "gdi/rect.h"
#include "user/child_controls.h"
#include "user/input_state.h"
#include "user/menu_tracker.h"
#include "user/window_manager.h"

#include <algorithm>
#include <vector>

namespace user {

namespace {

POINT point_of(LPARAM lParam) {
    return POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
}

void mouse_menu(HWND hwnd, LPARAM point, DWORD time) {
    if (press_already_queued())
        return;
    MenuStart start;
    start.kind = MenuStart::Kind::Mouse;
    start.point = point_of(point);
    start.time = time;
    run_menu_loop(hwnd, start);
}

// The child window a menu key typed in hwnd opens the system menu of (Alt+-): the nearest
// child, hwnd itself or one it lies in, with a system-menu box.
HWND child_with_system_box(HWND hwnd) {
    for (Window* w = find_window(hwnd); w && w->is_child(); w = find_window(w->parent))
        if ((w->style & WS_SYSMENU) && (w->style & WS_CAPTION) == WS_CAPTION)
            return w->handle;
    return 0;
}

HWND top_level_handle(HWND hwnd) {
    Window* top = top_level_of(find_window(hwnd));
    return top ? top->handle : 0;
}

// Brings the next (or the previous) sibling with a caption to the top, as Ctrl+F6 walks the
// group windows of a shell.
void next_sibling(HWND hwnd, bool previous) {
    Window* w = find_window(hwnd);
    Window* parent = w && w->is_child() ? find_window(w->parent) : nullptr;
    if (!parent)
        return;
    std::vector<HWND> captioned;
    for (HWND h : parent->children)
        if (Window* s = find_window(h);
            s && s->visible_flag() && (s->style & WS_CAPTION) == WS_CAPTION)
            captioned.push_back(h);
    if (captioned.size() < 2)
        return;
    // The top one goes to the bottom, or the bottom one comes to the top.
    HWND target = previous ? captioned.back() : captioned[1];
    if (!previous) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), captioned.front()),
                       siblings.end());
        siblings.push_back(captioned.front());
        InvalidateRect(parent->handle, nullptr, TRUE);
    }
    BringWindowToTop(target);
}

} // namespace

LPCSTR cursor_for_hit(int hit) {
    switch (hit) {
    case HTCLIENT:
        return nullptr;
    case HTLEFT:
    case HTRIGHT:
        return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM:
        return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return IDC_SIZENESW;
    default:
        return IDC_ARROW;
    }
}

LRESULT set_cursor_for(HWND hwnd, WPARAM under_mouse, LPARAM lParam) {
    Window* w = find_window(hwnd);
    if (!w)
        return FALSE;
    const int hit = static_cast<int16_t>(LOWORD(lParam));
    // The parent has the first say, except over a sizing border, whose arrows are the frame's.
    if (w->is_child() && (hit < HTSIZEFIRST || hit > HTSIZELAST))
        if (w->parent && SendMessage(w->parent, WM_SETCURSOR, under_mouse, lParam))
            return TRUE;
    if (hit == HTCLIENT) {
        // The class cursor of the window under the mouse, which is not always this one.
        const Window* target = find_window(static_cast<HWND>(under_mouse));
        if (target && target->cls && target->cls->cursor) {
            SetCursor(target->cls->cursor);
            return TRUE;
        }
        return FALSE;
    }
    SetCursor(LoadCursor(0, cursor_for_hit(hit)));
    return hit >= HTSIZEFIRST && hit <= HTSIZELAST;
}

LRESULT frame_button_down(HWND hwnd, WPARAM hit, LPARAM point) {
    Window* w = find_window(hwnd);
    if (!w)
        return 0;
    switch (static_cast<int>(hit)) {
    case HTCAPTION:
        if (!w->maximized)
            SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, point);
        return 0;
    case HTSYSMENU:
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, point);
        return 0;
    case HTMENU:
        // A maximised child's restore button in the bar restores the child.
        if (const std::optional<ChildControls> controls = child_controls(*w)) {
            const RECT frame = window_rect_screen(*w);
            if (gdi::contains(controls->restore, static_cast<int16_t>(LOWORD(point)) - frame.left,
                              static_cast<int16_t>(HIWORD(point)) - frame.top)) {
                SendMessage(controls->child, WM_SYSCOMMAND, SC_RESTORE, 0);
                return 0;
            }
        }
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTMENU, point);
        return 0;
    case HTMINBUTTON:
    case HTMAXBUTTON:
        track_caption_button(hwnd, static_cast<int>(hit));
        return 0;
    default:
        if (static_cast<int>(hit) >= HTSIZEFIRST && static_cast<int>(hit) <= HTSIZELAST)
            SendMessage(hwnd, WM_SYSCOMMAND,
                        static_cast<WPARAM>(SC_SIZE + (static_cast<int>(hit) - HTSIZEFIRST + 1)),
                        point);
        return 0;
    }
}

LRESULT frame_double_click(HWND hwnd, WPARAM hit, LPARAM point) {
    Window* w = find_window(hwnd);
    if (!w)
        return 0;
    if (hit == HTCAPTION) {
        if (w->minimized || w->maximized)
            SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, point);
        else if (w->style & WS_MAXIMIZEBOX)
            SendMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, point);
    } else if (hit == HTSYSMENU) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, point);
    }
    return 0;
}

LRESULT system_command(HWND hwnd, WPARAM command, LPARAM lParam) {
    Window* w = find_window(hwnd);
    if (!w)
        return 0;
    const bool by_mouse = (command & 0x000F) != 0;
    switch (command & 0xFFF0) {
    case SC_SIZE:
        if ((w->style & WS_THICKFRAME) && !w->minimized && !w->maximized)
            track_move_size(hwnd, command, point_of(lParam), by_mouse);
        return 0;
    case SC_MOVE: {
        if (w->maximized)
            return 0;
        const DWORD pressed_at = static_cast<DWORD>(GetMessageTime());
        const bool moved = track_move_size(hwnd, command, point_of(lParam), by_mouse);
        // A click on an icon, not a drag, opens its system menu.
        if (Window* again = find_window(hwnd);
            again && !moved && by_mouse && again->minimized && (again->style & WS_SYSMENU))
            mouse_menu(hwnd, lParam, pressed_at);
        return 0;
    }
    case SC_MINIMIZE:
        ShowWindow(hwnd, SW_MINIMIZE);
        return 0;
    case SC_MAXIMIZE:
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
        return 0;
    case SC_RESTORE:
        ShowWindow(hwnd, SW_RESTORE);
        return 0;
    case SC_CLOSE:
        if (w->cls && (w->cls->style & CS_NOCLOSE))
            return 0;
        SendMessage(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case SC_TASKLIST:
        request_task_list();
        return 0;
    case SC_NEXTWINDOW:
    case SC_PREVWINDOW:
        next_sibling(hwnd, (command & 0xFFF0) == SC_PREVWINDOW);
        return 0;
    case SC_MOUSEMENU:
        mouse_menu(hwnd, lParam, static_cast<DWORD>(GetMessageTime()));
        return 0;
    case SC_KEYMENU: {
        const char key = static_cast<char>(lParam & 0xFF);
        // A letter opens the menu bar's item; a window without a bar has nothing to open.
        if (key != 0 && key != ' ' && key != '-' && (w->is_child() || !w->menu || w->minimized))
            return 0;
        MenuStart start;
        start.kind = MenuStart::Kind::Keyboard;
        start.key = key;
        // A maximised child's box is in its parent's bar: its menu opens from there.
        if (key == '-' && w->is_child())
            if (Window* parent = find_window(w->parent); parent && child_in_bar(*parent) == hwnd) {
                run_menu_loop(parent->handle, start);
                return 0;
            }
        run_menu_loop(hwnd, start);
        return 0;
    }
    default:
        return 0;
    }
}

LRESULT system_key(HWND hwnd, UINT message, WPARAM key, LPARAM lParam) {
    const bool alt = (lParam & KF_ALTDOWN_BIT) != 0;
    if (message == WM_SYSKEYDOWN) {
        if (key == VK_F4 && alt)
            if (HWND top = top_level_handle(hwnd))
                SendMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    }
    if (message == WM_SYSKEYUP) {
        if ((key == VK_MENU || key == VK_F10) && (lParam & key_alone))
            if (HWND top = top_level_handle(hwnd))
                SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    }
    // WM_SYSCHAR: the characters typed with Alt.
    const auto c = static_cast<char>(key);
    if (!alt || c == '\t' || c == 0x1B || static_cast<unsigned char>(c) < 0x20)
        return 0;
    if (c == '-') {
        if (HWND child = child_with_system_box(hwnd))
            SendMessage(child, WM_SYSCOMMAND, SC_KEYMENU, '-');
        return 0;
    }
    if (HWND top = top_level_handle(hwnd))
        SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(static_cast<uint8_t>(c)));
    return 0;
}

} // namespace user
