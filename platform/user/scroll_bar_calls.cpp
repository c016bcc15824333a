// The scroll bars of a window's frame (WS_VSCROLL, WS_HSCROLL): their range and position;
// a scroll bar control (SB_CTL) is asked by message instead.
#include "user/window_manager.h"

#include <algorithm>

using namespace user;

namespace {

// Answers null for an unknown window and for a bar other than the two named, SB_BOTH included; the
// callers then change nothing. The pointer leads into the window itself, so it is good only while
// that window exists.
ScrollBarState* bar_of(HWND hwnd, int bar) {
    Window* w = find_window(hwnd);
    if (!w)
        return nullptr;
    if (bar == SB_VERT)
        return &w->vscroll;
    if (bar == SB_HORZ)
        return &w->hscroll;
    return nullptr;
}

// Draws nothing itself: it only marks the frame for a later paint. Without redraw the new values
// are stored but the frame is not marked.
void bar_changed(HWND hwnd, BOOL redraw) {
    if (Window* w = find_window(hwnd); w && redraw)
        w->frame_dirty = true;
}

} // namespace

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    if (bar == SB_CTL)
        return static_cast<int>(
            SendMessage(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), MAKELPARAM(redraw, 0)));
    ScrollBarState* sb = bar_of(hwnd, bar);
    if (!sb)
        return 0;
    int old = sb->pos;
    // std::clamp is undefined when its upper bound is below its lower one, so the inner max turns
    // a reversed range into a single point: with 10 to 5 the position becomes 10.
    sb->pos = std::clamp(pos, sb->min, std::max(sb->min, sb->max));
    bar_changed(hwnd, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    if (bar == SB_CTL)
        return static_cast<int>(SendMessage(hwnd, SBM_GETPOS, 0, 0));
    ScrollBarState* sb = bar_of(hwnd, bar);
    return sb ? sb->pos : 0;
}

void SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
    if (bar == SB_CTL) {
        // Both ends travel as 16-bit halves of one LPARAM, min in the low word and max in the high
        // word.
        SendMessage(hwnd, SBM_SETRANGE, static_cast<WPARAM>(redraw),
                    MAKELPARAM(static_cast<WORD>(min), static_cast<WORD>(max)));
        return;
    }
    ScrollBarState* sb = bar_of(hwnd, bar);
    if (!sb)
        return;
    sb->min = min;
    sb->max = max;
    // The position is pulled into the new range: at 80, a change to 0 to 50 leaves it at 50.
    sb->pos = std::clamp(sb->pos, min, std::max(min, max));
    bar_changed(hwnd, redraw);
}

void GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
    int lo = 0, hi = 0;
    if (bar == SB_CTL) {
        LRESULT r = SendMessage(hwnd, SBM_GETRANGE, 0, 0);
        // The cast through int16_t brings the sign back: a minimum of -5 comes as 0xFFFB and would
        // otherwise read as 65531.
        lo = static_cast<int16_t>(LOWORD(r));
        hi = static_cast<int16_t>(HIWORD(r));
    } else if (ScrollBarState* sb = bar_of(hwnd, bar)) {
        lo = sb->min;
        hi = sb->max;
    }
    // Either pointer may be null when the caller wants one end only. An unknown window or bar
    // gives 0 and 0.
    if (min)
        *min = lo;
    if (max)
        *max = hi;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    if (bar == SB_CTL) {
        ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return;
    }
    Window* w = find_window(hwnd);
    if (!w)
        return;
    // Only a real change goes on to WM_SIZE, so a program that repeats the same call while
    // handling that message does not loop for ever.
    bool changed = false;
    if (bar == SB_VERT || bar == SB_BOTH) {
        changed |= w->vscroll.shown != (show != FALSE);
        w->vscroll.shown = show != FALSE;
    }
    if (bar == SB_HORZ || bar == SB_BOTH) {
        changed |= w->hscroll.shown != (show != FALSE);
        w->hscroll.shown = show != FALSE;
    }
    if (!changed)
        return;
    w->frame_dirty = true;
    invalidate_window(*w, nullptr, true, true);
    // The client size is read after the flags have changed, because a scroll bar in the frame
    // takes its room from the client area.
    RECT c;
    GetClientRect(hwnd, &c);
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
}
