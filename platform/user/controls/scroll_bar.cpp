// Scroll bar geometry and hit testing.
#include "user/controls/scroll_bar.h"

#include "gdi/rect.h"

#include <algorithm>

namespace controls {

using gdi::contains;
using gdi::make_rect;

// Derives the parts of a vertical scroll bar from its rectangle, range and position: an arrow at
// each end and a thumb as tall as an arrow between them. The thumb rectangle follows from the
// position, and pos_for_thumb_top turns a thumb top back into one. Set the range before the
// position, which is clamped to the current maximum.
void VScrollBar::set_range(int max) {
    m_max = std::max(0, max);
    m_pos = std::clamp(m_pos, 0, m_max);
}

void VScrollBar::set_pos(int pos) {
    m_pos = std::clamp(pos, 0, m_max);
}

int VScrollBar::arrow_size() const {
    const int width = m_rect.right - m_rect.left;
    const int height = m_rect.bottom - m_rect.top;
    // Arrows are square until the bar is too short for two of them.
    return std::max(0, std::min(width, height / 2));
}

int VScrollBar::track_span() const {
    const int height = m_rect.bottom - m_rect.top;
    // Height less two arrows and the thumb: 16 by 100 gives 100 - 48 = 52. A bar 20 high has
    // 10-pixel arrows and gives -10, so no thumb.
    return height - 3 * arrow_size();
}

RECT VScrollBar::up_arrow() const {
    return make_rect(m_rect.left, m_rect.top, m_rect.right, m_rect.top + arrow_size());
}

RECT VScrollBar::down_arrow() const {
    return make_rect(m_rect.left, m_rect.bottom - arrow_size(), m_rect.right, m_rect.bottom);
}

RECT VScrollBar::thumb_at(int y) const {
    const int top = std::clamp(y, track_top(), track_top() + std::max(0, track_span()));
    return make_rect(m_rect.left, top, m_rect.right, top + arrow_size());
}

RECT VScrollBar::thumb() const {
    if (m_max <= 0 || track_span() < 0) {
        return RECT{};
    }
    const int top = track_top() + static_cast<int>(static_cast<long>(m_pos) * track_span() / m_max);
    return thumb_at(top);
}

ScrollPart VScrollBar::hit(POINT pt) const {
    if (!contains(m_rect, pt)) {
        return ScrollPart::None;
    }
    if (contains(up_arrow(), pt)) {
        return ScrollPart::LineUp;
    }
    if (contains(down_arrow(), pt)) {
        return ScrollPart::LineDown;
    }
    const RECT t = thumb();
    // Without a thumb the track does nothing, while the arrows still answer.
    if (t.bottom <= t.top) {
        return ScrollPart::None;
    }
    if (contains(t, pt)) {
        return ScrollPart::Thumb;
    }
    return pt.y < t.top ? ScrollPart::PageUp : ScrollPart::PageDown;
}

int VScrollBar::pos_for_thumb_top(int y) const {
    const int span = track_span();
    if (m_max <= 0 || span <= 0) {
        return 0;
    }
    const int offset = std::clamp(y - track_top(), 0, span);
    // Rounds to nearest, since thumb() rounds down: with span 52 and maximum 10, position 3 sits
    // at 15, and (150 + 26) / 52 is 3 again, not 2.
    return static_cast<int>((static_cast<long>(offset) * m_max + span / 2) / span);
}

} // namespace controls
