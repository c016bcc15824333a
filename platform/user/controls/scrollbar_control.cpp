// The "scrollbar" class (SBS_VERT or SBS_HORZ): a scroll bar as a control of its own, which
// tells its parent what the user did with WM_VSCROLL / WM_HSCROLL and moves only when the
// parent sets its position. A horizontal bar is the vertical geometry with x and y swapped.
#include <algorithm>

#include <win16/user.h>

#include "gdi/style_painter.h"
#include "user/controls/control_procs.h"
#include "user/controls/paint_helpers.h"
#include "user/controls/scroll_bar.h"
#include "user/controls/scroll_codes.h"
#include "user/controls/stateful_proc.h"

namespace controls {

namespace {

// The bar counts from 0, so the control's own range runs from min to min + bar.max(), and min is
// added or subtracted wherever a position enters or leaves in a message. held stays set from press
// to release; held_inside only tells whether the pointer is still over that part, which decides
// the pressed look.
struct ScrollState {
    HWND hwnd = 0;
    VScrollBar bar;
    int min = 0;
    ScrollPart held = ScrollPart::None;
    bool held_inside = false;
    int grab = 0;
    int drag_top = -1; // the dragged thumb's top along the bar, -1 when not dragging
};

// SBS_HORZ is zero and cannot be tested as a bit, so a bar without SBS_VERT counts as horizontal.
bool horizontal(const ScrollState& s) {
    return (static_cast<DWORD>(GetWindowLong(s.hwnd, GWL_STYLE)) & SBS_VERT) == 0;
}

// Swapping twice gives the original back, so the same call turns client coordinates into bar
// coordinates and bar coordinates back into client ones for drawing.
RECT swap(const RECT& r) {
    return RECT{r.top, r.left, r.bottom, r.right};
}

POINT swap(POINT p) {
    return POINT{p.y, p.x};
}

// Rectangles and points along the bar, as if it were vertical.
RECT along(const ScrollState& s, const RECT& r) {
    return horizontal(s) ? swap(r) : r;
}

POINT along(const ScrollState& s, POINT p) {
    return horizontal(s) ? swap(p) : p;
}

// Nothing here follows size changes, so painting and a button press both refresh the rectangle
// before they use the bar's geometry.
void layout(ScrollState& s) {
    s.bar.set_rect(along(s, client_rect(s.hwnd)));
}

// The low word of lparam carries the position, cut to 16 bits, and the high word this control's
// handle. SendMessage returns only after the parent has handled the code, and the parent may have
// destroyed the control by then, so callers must not touch s afterwards without checking the
// window.
void notify(ScrollState& s, UINT code, int pos) {
    const HWND parent = GetParent(s.hwnd);
    if (parent != 0) {
        SendMessage(parent, horizontal(s) ? WM_HSCROLL : WM_VSCROLL, static_cast<WPARAM>(code),
                    MAKELPARAM(static_cast<WORD>(pos), s.hwnd));
    }
}

void paint(ScrollState& s, HDC dc) {
    layout(s);
    const bool h = horizontal(s);
    const bool disabled = !IsWindowEnabled(s.hwnd) || s.bar.max() <= 0;
    const bool up_held = s.held == ScrollPart::LineUp && s.held_inside;
    const bool down_held = s.held == ScrollPart::LineDown && s.held_inside;
    gdi::draw_scroll_arrow(dc, along(s, s.bar.up_arrow()),
                           h ? gdi::ScrollArrow::Left : gdi::ScrollArrow::Up, up_held, disabled);
    gdi::draw_scroll_arrow(dc, along(s, s.bar.down_arrow()),
                           h ? gdi::ScrollArrow::Right : gdi::ScrollArrow::Down, down_held,
                           disabled);
    const RECT up = s.bar.up_arrow();
    const RECT down = s.bar.down_arrow();
    const RECT track{up.left, up.bottom, up.right, down.top};
    // A drag_top of 0 or more wins over the position, because the position changes only when the
    // parent sends SBM_SETPOS, which it may not do during the drag.
    const RECT thumb = s.drag_top >= 0 ? s.bar.thumb_at(s.drag_top) : s.bar.thumb();
    // Without a thumb there is no page up or page down part to show as pressed, so the track is
    // drawn in one piece.
    if (thumb.bottom <= thumb.top) {
        gdi::draw_scroll_track(dc, along(s, track), false);
        return;
    }
    const RECT before{track.left, track.top, track.right, thumb.top};
    const RECT after{track.left, thumb.bottom, track.right, track.bottom};
    gdi::draw_scroll_track(dc, along(s, before), s.held == ScrollPart::PageUp && s.held_inside);
    gdi::draw_scroll_track(dc, along(s, after), s.held == ScrollPart::PageDown && s.held_inside);
    gdi::draw_scroll_thumb(dc, along(s, thumb));
}

LRESULT scrollbar_message(ScrollState& s, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
    case SBM_SETPOS: {
        const int old = s.bar.pos() + s.min;
        // The cast keeps negative positions: with min -10, a wparam of 0xFFFB means -5 and is
        // stored as 5.
        s.bar.set_pos(static_cast<int16_t>(wparam) - s.min);
        if (LOWORD(lparam) != 0) {
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return old;
    }
    case SBM_GETPOS:
        return s.bar.pos() + s.min;
    case SBM_SETRANGE: {
        // The position must be read with the old min before min is replaced, then rebased.
        // Position 30 in 0 to 100, given the new range 20 to 60, becomes 10 in a bar whose max is
        // 40.
        const int pos = s.bar.pos() + s.min;
        s.min = static_cast<int16_t>(LOWORD(lparam));
        s.bar.set_range(static_cast<int16_t>(HIWORD(lparam)) - s.min);
        s.bar.set_pos(pos - s.min);
        if (wparam != 0) {
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    case SBM_GETRANGE:
        return MAKELONG(static_cast<WORD>(s.min), static_cast<WORD>(s.min + s.bar.max()));
    case WM_LBUTTONDOWN: {
        layout(s);
        const POINT pt = along(s, point_from(lparam));
        s.held = s.bar.hit(pt);
        if (s.held == ScrollPart::None) {
            return 0;
        }
        // The capture brings the moves and the release here even when the pointer has left the
        // control; without it held could stay set after the button went up.
        SetCapture(hwnd);
        s.held_inside = true;
        if (s.held == ScrollPart::Thumb) {
            // Remembering where on the thumb the press landed keeps it from jumping to the
            // pointer: top 40 pressed at 46 gives grab 6, and a move to 60 puts the top at 54.
            s.grab = pt.y - s.bar.thumb().top;
            s.drag_top = s.bar.thumb().top;
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        // Line and page codes carry no position, hence the 0. The thumb sends nothing until it
        // moves.
        if (s.held != ScrollPart::Thumb) {
            notify(s, scroll_code(s.held), 0);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s.held == ScrollPart::Thumb) {
            s.drag_top = along(s, point_from(lparam)).y - s.grab;
            InvalidateRect(hwnd, nullptr, FALSE);
            notify(s, SB_THUMBTRACK, s.bar.pos_for_thumb_top(s.drag_top) + s.min);
        } else if (s.held != ScrollPart::None) {
            // Sliding off the held part releases its pressed look and sliding back restores it; no
            // code is sent either way.
            const bool inside = s.bar.hit(along(s, point_from(lparam))) == s.held;
            if (inside != s.held_inside) {
                s.held_inside = inside;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
        }
        return 0;
    case WM_LBUTTONUP: {
        if (s.held == ScrollPart::None) {
            return 0;
        }
        // Both values are taken before the state is reset, since pos depends on drag_top. For an
        // arrow or track press drag_top is still -1 and pos goes unused.
        const ScrollPart held = s.held;
        const int pos = s.bar.pos_for_thumb_top(s.drag_top) + s.min;
        s.held = ScrollPart::None;
        s.drag_top = -1;
        ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        if (held == ScrollPart::Thumb) {
            notify(s, SB_THUMBPOSITION, pos);
        }
        // The parent may destroy the control while handling SB_THUMBPOSITION, and s ends with the
        // window, so the handle is checked before s is used again.
        if (IsWindow(hwnd)) {
            notify(s, SB_ENDSCROLL, 0);
        }
        return 0;
    }
    default:
        return DefWindowProc(hwnd, msg, wparam, lparam);
    }
}

} // namespace

WNDPROC scrollbar_window_proc() {
    return stateful_proc<ScrollState, paint, scrollbar_message>;
}

} // namespace controls
