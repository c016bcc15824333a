// What a window does with the messages its procedure leaves alone.
#include "gdi/gdi.h"
#include "gdi/rect.h"
#include "gdi/style_painter.h"
#include "user/input_state.h"
#include "user/system_commands.h"
#include "user/window_manager.h"

#include <cstring>

using namespace user;

namespace {

using gdi::contains;

// Which edge or corner of a sizing frame a point on it lies on: a corner reaches
// sizing_corner pixels along each of its edges.
LRESULT sizing_border_hit(const RECT& whole, int x, int y) {
    // The point counts from the window's own corner, and the far edges are half open: with a frame
    // of 4, a window 200 wide has its right border at x 196 to 199.
    const int frame = gdi::frame_sizing, corner = gdi::sizing_corner;
    const bool left = x < frame, right = x >= whole.right - frame;
    const bool top = y < frame, bottom = y >= whole.bottom - frame;
    if (!left && !right && !top && !bottom)
        return HTBORDER;
    const bool near_left = x < corner, near_right = x >= whole.right - corner;
    const bool near_top = y < corner, near_bottom = y >= whole.bottom - corner;
    // Corners are asked before edges, as a corner point also lies on an edge and would size one
    // way only. With a frame of 4 and a corner of 20, (15, 2) is the top left corner but (25, 2)
    // is plain top.
    if ((top || left) && (near_top && near_left))
        return HTTOPLEFT;
    if ((top || right) && (near_top && near_right))
        return HTTOPRIGHT;
    if ((bottom || left) && (near_bottom && near_left))
        return HTBOTTOMLEFT;
    if ((bottom || right) && (near_bottom && near_right))
        return HTBOTTOMRIGHT;
    if (left)
        return HTLEFT;
    if (right)
        return HTRIGHT;
    // The early return left at least one edge true, so once left and right are ruled out, not top
    // means bottom.
    return top ? HTTOP : HTBOTTOM;
}

// Asks the parts of the window in turn, and the first that holds the point decides. The border
// answers at the end therefore get just the points that no inner part claimed.
LRESULT hit_test(Window& w, LPARAM lParam) {
    RECT wr = window_rect_screen(w);
    // Screen coordinates are signed 16-bit values: left of the screen, 0xFFFB must read as -5 and
    // not as 65531.
    int x = static_cast<int16_t>(LOWORD(lParam)) - wr.left;
    int y = static_cast<int16_t>(HIWORD(lParam)) - wr.top;
    RECT whole{0, 0, static_cast<int16_t>(w.width()), static_cast<int16_t>(w.height())};
    if (!contains(whole, x, y))
        return HTNOWHERE;
    // An icon is all caption: dragged to move, clicked for its system menu.
    if (w.minimized)
        return HTCAPTION;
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
        if (contains(gdi::frame_minimize_button_rect(whole, look), x, y))
            return HTMINBUTTON;
        if (contains(gdi::frame_maximize_button_rect(whole, look), x, y))
            return HTMAXBUTTON;
        if (contains(gdi::frame_caption_rect(whole, look), x, y))
            return HTCAPTION;
    }
    if (contains(gdi::frame_menu_bar_rect(whole, look), x, y))
        return HTMENU;
    // A maximised window's borders lie outside what it fills: it cannot be sized by them.
    if (look.kind == gdi::FrameKind::Sizing && !w.maximized)
        return sizing_border_hit(whole, x, y);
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
    // This is the length of an arrow button along the bar, and the thumb is taken to be as long.
    int arrow = vertical ? gdi::scroll_arrow_height : gdi::scroll_bar_width;
    UINT code;
    if (along < arrow) {
        code = SB_LINEUP;
    } else if (along >= length - arrow) {
        code = SB_LINEDOWN;
    } else {
        // An empty range has no thumb to page around, and the division below would be by zero. The
        // arrows have already been dealt with, so they work even then.
        if (sb.max <= sb.min)
            return;
        int track = length - 2 * arrow;
        // The thumb's start travels over the track less its own length. With length 200, arrow 16,
        // range 0 to 100 and pos 50, the track is 168 and the thumb starts at 16 + 50 * 152 / 100
        // = 92: a press below 92 pages up, one from 108 on pages down.
        int thumb = arrow + (sb.pos - sb.min) * (track - arrow) / (sb.max - sb.min);
        if (along < thumb)
            code = SB_PAGEUP;
        else if (along >= thumb + arrow)
            code = SB_PAGEDOWN;
        else
            return;
    }
    UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
    // sb refers into the window, which the handler may destroy. It is read before the first
    // message goes out, and after that just the handle is used.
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
        // Zero here would make the creation of the window fail.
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
        // wParam counts the terminator too: with 5, "Options" gives "Opti" and the answer 4. A
        // size of 0 was turned away above, because wParam - 1 would become a huge count.
        size_t n = std::min(w->text.size(), static_cast<size_t>(wParam - 1));
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The empty pair marks the window as painted; without it WM_PAINT would keep coming.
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
        return system_command(hwnd, wParam, lParam);
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        return system_key(hwnd, message, wParam, lParam);
    case WM_ACTIVATE:
        // The window takes the focus when it is activated, unless it is minimized or the focus is
        // already on a descendant, which would otherwise lose it to its parent.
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
        else
            frame_button_down(hwnd, wParam, lParam);
        return 0;
    // The second of two quick presses on a scroll bar arrives as a double click and has to scroll
    // like the first, or fast clicking would lose steps.
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTVSCROLL || wParam == HTHSCROLL)
            scroll_bar_press(hwnd, wParam == HTVSCROLL, lParam);
        else
            frame_double_click(hwnd, wParam, lParam);
        return 0;
    case WM_SETCURSOR:
        return set_cursor_for(hwnd, wParam, lParam);
    case WM_MOUSEACTIVATE:
        return 1;
    case WM_CTLCOLOR: {
        auto dc = static_cast<HDC>(wParam);
        // The brush fills the background and the two colours set in the DC are for the text drawn
        // on it, so they have to match. A scroll bar draws no text and needs the brush alone.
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
