// The thumb drag of a window's vertical scroll bar.
#include "user/controls/thumb_drag.h"

#include "user/controls/paint_helpers.h"
#include "user/controls/scroll_bar.h"

namespace controls {

namespace {

// The bar beside the client area, in client coordinates, with the window's range and position.
VScrollBar bar_of(HWND hwnd, int* min) {
    // The bar is rebuilt for each call, so a size or range that changes during a drag is taken
    // into account.
    const RECT client = client_rect(hwnd);
    VScrollBar bar;
    bar.set_rect(RECT{client.right, client.top,
                      static_cast<int16_t>(client.right + GetSystemMetrics(SM_CXVSCROLL)),
                      client.bottom});
    int low = 0;
    int high = 0;
    GetScrollRange(hwnd, SB_VERT, &low, &high);
    // VScrollBar counts from 0: range 10 to 50 at position 20 becomes max 40, position 10, and the
    // caller adds min back.
    bar.set_range(high - low);
    bar.set_pos(GetScrollPos(hwnd, SB_VERT) - low);
    *min = low;
    return bar;
}

} // namespace

bool ThumbDrag::begin(HWND hwnd, WPARAM hit, LPARAM lparam) {
    if (hit != HTVSCROLL) {
        return false;
    }
    POINT pt = point_from(lparam);
    // Non-client messages carry screen points, while the bar's rectangle is in client coordinates.
    ScreenToClient(hwnd, &pt);
    int min = 0;
    const VScrollBar bar = bar_of(hwnd, &min);
    if (bar.hit(pt) != ScrollPart::Thumb) {
        return false;
    }
    m_grab = pt.y - bar.thumb().top;
    m_active = true;
    SetCapture(hwnd);
    return true;
}

// Only y counts, so the pointer may stray sideways off the bar during the drag.
int ThumbDrag::position(HWND hwnd, LPARAM lparam) const {
    int min = 0;
    const VScrollBar bar = bar_of(hwnd, &min);
    return min + bar.pos_for_thumb_top(point_from(lparam).y - m_grab);
}

void ThumbDrag::end() {
    // Without a drag nothing is released, so a capture taken for another purpose is left alone.
    if (m_active) {
        m_active = false;
        ReleaseCapture();
    }
}

} // namespace controls
