// What the SB_ codes of a vertical scroll bar mean on both ends: the code a held part of the bar
// sends, and the top line or item a WM_VSCROLL code asks a scrolling view to show.
#pragma once

#include <optional>

#include <win16/user.h>

#include "user/controls/scroll_bar.h"

namespace controls {

// The code a press on part sends while it is held; SB_ENDSCROLL for the thumb and for nothing.
UINT scroll_code(ScrollPart part);

// The top that code asks for, given the view's top and page; pos is the thumb's position and
// bottom() is asked only for SB_BOTTOM. Nothing for a code that does not move the view.
template <class Bottom>
std::optional<long> scroll_target(UINT code, int pos, long top, long page, Bottom bottom) {
    switch (code) {
    case SB_LINEUP:
        return top - 1;
    case SB_LINEDOWN:
        return top + 1;
    case SB_PAGEUP:
        return top - page;
    case SB_PAGEDOWN:
        return top + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        return pos;
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return bottom();
    default:
        return std::nullopt;
    }
}

} // namespace controls
