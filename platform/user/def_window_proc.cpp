// What a window does with the messages its procedure leaves alone.
#include "gdi/gdi.h"
#include "gdi/rect.h"
#include "gdi/style_painter.h"
#include "user/input_state.h"
#include "user/window_manager.h"

#include <cstring>

using namespace user;

namespace {

using gdi::contains;

LRESULT hit_test(Window& w, LPARAM lParam) {
    RECT wr = window_rect_screen(w);
    int x = static_cast<int16_t>(LOWORD(lParam)) - wr.left;
    int y = static_cast<int16_t>(HIWORD(lParam)) - wr.top;
    RECT whole{0, 0, static_cast<int16_t>(w.width()), static_cast<int16_t>(w.height())};
    if (!contains(whole, x, y))
        return HTNOWHERE;
    if (contains(client_rect_in_window(w), x, y))
        return HTCLIENT;
    if (contains(vscroll_rect_in_window(w), x, y))
        return HTVSCROLL;
    if (contains(hscroll_rect_in_window(w), x, y))
        return HTHSCROLL;
    gdi::FrameLook look = frame_look(w);
    if (look.caption) {
        if (contains(gdi::frame_system_menu_rect(whole, look), x, y))
            return HTSYSMENU;
        if (contains(gdi::frame_caption_rect(whole, look), x, y))
            return HTCAPTION;
    }
    return HTBORDER;
}

// A press on a scroll bar: the arrows scroll a line, the track a page; the thumb stays.
void scroll_bar_press(HWND hwnd, bool vertical, LPARAM lParam) {
    Window* w = find_window(hwnd);
    if (!w)
        return;
    RECT bar = vertical ? vscroll_rect_in_window(*w) : hscroll_rect_in_window(*w);
    const ScrollBarState& sb = vertical ? w->vscroll : w->hscroll;
    RECT wr = window_rect_screen(*w);
    int along = vertical ? static_cast<int16_t>(HIWORD(lParam)) - wr.top - bar.top
                         : static_cast<int16_t>(LOWORD(lParam)) - wr.left - bar.left;
    int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    int arrow = vertical ? gdi::scroll_arrow_height : gdi::scroll_bar_width;
    UINT code;
    if (along < arrow) {
        code = SB_LINEUP;
    } else if (along >= length - arrow) {
        code = SB_LINEDOWN;
    } else {
        if (sb.max <= sb.min)
            return;
        int track = length - 2 * arrow;
        int thumb = arrow + (sb.pos - sb.min) * (track - arrow) / (sb.max - sb.min);
        if (along < thumb)
            code = SB_PAGEUP;
        else if (along >= thumb + arrow)
            code = SB_PAGEDOWN;
        else
            return;
    }
    UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
    SendMessage(hwnd, message, static_cast<WPARAM>(code), MAKELPARAM(static_cast<WORD>(sb.pos), 0));
    SendMessage(hwnd, message, SB_ENDSCROLL, 0);
}

} // namespace

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = find_window(hwnd);
    if (!w)
        return 0;
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_NCHITTEST:
        return hit_test(*w, lParam);
    case WM_SETTEXT: {
        auto text = reinterpret_cast<const char*>(static_cast<intptr_t>(lParam));
        w->text = text ? text : "";
        w->frame_dirty = true;
        return TRUE;
    }
    case WM_GETTEXT: {
        auto buffer = reinterpret_cast<char*>(static_cast<intptr_t>(lParam));
        if (!buffer || wParam == 0)
            return 0;
        size_t n = std::min(w->text.size(), static_cast<size_t>(wParam - 1));
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = class_brush(*w);
        if (!brush)
            return 0;
        RECT c;
        GetClientRect(hwnd, &c);
        FillRect(static_cast<HDC>(wParam), &c, brush);
        return 1;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            if (w->cls && (w->cls->style & CS_NOCLOSE))
                return 0;
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            return 0;
        case SC_TASKLIST:
            start_task_list();
            return 0;
        default:
            return 0;
        }
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT))
            if (Window* top = top_level_of(w))
                SendMessage(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_ACTIVATE:
        if (const HWND focus = input_state().focus; LOWORD(wParam) != WA_INACTIVE &&
                                                    !w->minimized &&
                                                    !(focus && is_descendant(hwnd, focus)))
            SetFocus(hwnd);
        return 0;
    case WM_NCACTIVATE:
        w->frame_dirty = true;
        return TRUE;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTVSCROLL || wParam == HTHSCROLL)
            scroll_bar_press(hwnd, wParam == HTVSCROLL, lParam);
        return 0;
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTSYSMENU)
            SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        else if (wParam == HTVSCROLL || wParam == HTHSCROLL)
            scroll_bar_press(hwnd, wParam == HTVSCROLL, lParam);
        return 0;
    case WM_SETCURSOR:
        if (w->is_child() && w->parent && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        if (LOWORD(lParam) == HTCLIENT) {
            if (w->cls && w->cls->cursor) {
                SetCursor(w->cls->cursor);
                return TRUE;
            }
            return FALSE;
        }
        SetCursor(LoadCursor(0, IDC_ARROW));
        return FALSE;
    case WM_MOUSEACTIVATE:
        return 1;
    case WM_CTLCOLOR: {
        auto dc = static_cast<HDC>(wParam);
        if (HIWORD(lParam) == CTLCOLOR_SCROLLBAR)
            return gdi::gdi().sys_color_brush(COLOR_SCROLLBAR);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return gdi::gdi().sys_color_brush(COLOR_WINDOW);
    }
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
        return TRUE;
    default:
        return 0;
    }
}
