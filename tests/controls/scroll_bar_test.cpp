// Scroll bar geometry: a bar 17 wide and 117 high leaves 66 pixels for the thumb's top.
#include <gtest/gtest.h>

#include "user/controls/scroll_bar.h"

namespace controls {
namespace {

// The range is set before the position, which is clamped to it. Arrows and thumb are each 17 high,
// so 117 - 3 * 17 gives the 66.
VScrollBar bar(int max, int pos) {
    VScrollBar b;
    b.set_rect(RECT{0, 0, 17, 117});
    b.set_range(max);
    b.set_pos(pos);
    return b;
}

// y has the 16-bit type of a POINT's field, so the braces below need no narrowing conversion.
struct HitCase {
    int pos;
    int16_t y;
    ScrollPart expected;
};

TEST(VScrollBar, HitTesting) {
    // The thumb's top is 17 + pos * 66 / 10: position 0 covers 17 to 33, 5 covers 50 to 66, and 10
    // covers 83 to 99, right up to the down arrow at 100. The cases sit on both sides of these
    // edges.
    const HitCase cases[] = {
        {0, 0, ScrollPart::LineUp},    {0, 16, ScrollPart::LineUp},
        {0, 17, ScrollPart::Thumb},    {0, 33, ScrollPart::Thumb},
        {0, 34, ScrollPart::PageDown}, {0, 100, ScrollPart::LineDown},
        {5, 49, ScrollPart::PageUp},   {5, 50, ScrollPart::Thumb},
        {5, 67, ScrollPart::PageDown}, {10, 17, ScrollPart::PageUp},
        {10, 82, ScrollPart::PageUp},  {10, 83, ScrollPart::Thumb},
        {10, 99, ScrollPart::Thumb},   {10, 116, ScrollPart::LineDown},
    };
    for (const HitCase& c : cases) {
        EXPECT_EQ(bar(10, c.pos).hit(POINT{5, c.y}), c.expected) << "pos " << c.pos << " y " << c.y;
    }
    EXPECT_EQ(bar(10, 0).hit(POINT{20, 50}), ScrollPart::None) << "beside the bar";
    EXPECT_EQ(bar(0, 0).hit(POINT{5, 50}), ScrollPart::None) << "nothing to scroll: no thumb";
}

TEST(VScrollBar, ThumbFollowsThePositionAndBack) {
    // A position is 6.6 pixels, so tops are cut to whole pixels and the way back must round.
    // Position 1 has its top at 23, and 6 * 10 / 66 cut down would give 0.
    for (int pos = 0; pos <= 10; ++pos) {
        const VScrollBar b = bar(10, pos);
        EXPECT_EQ(b.pos_for_thumb_top(b.thumb().top), pos) << pos;
    }
    EXPECT_EQ(bar(10, 5).pos_for_thumb_top(-50), 0);
    EXPECT_EQ(bar(10, 5).pos_for_thumb_top(500), 10);
    EXPECT_EQ(bar(10, 99).pos(), 10) << "positions are clamped to the range";
}

} // namespace
} // namespace controls
