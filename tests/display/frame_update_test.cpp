// What a page is sent from one frame to the next: the rectangle that changed.
#include "display/frame_update.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    std::vector<std::pair<int, int>> changed; // pixels that differ
    // Right and bottom lie one past the last changed pixel, so a lone pixel at (5, 7) gives 5, 7,
    // 6, 8. No value means that nothing differs.
    std::optional<RECT> rectangle;
};

TEST(FrameUpdate, TheRectangleHoldsEveryChangedPixelAndNoMore) {
    // In "two apart" neither pixel is a corner of the result: left 4 and bottom 21 come from (4,
    // 20), top 2 and right 31 from (30, 2).
    const Case cases[] = {
        {"nothing changed", {}, std::nullopt},
        {"one pixel", {{5, 7}}, RECT{5, 7, 6, 8}},
        {"the corners", {{0, 0}, {39, 29}}, RECT{0, 0, 40, 30}},
        {"two apart", {{30, 2}, {4, 20}}, RECT{4, 2, 31, 21}},
        {"the last column", {{39, 10}, {39, 11}}, RECT{39, 10, 40, 12}},
    };
    const gdi::Surface before(40, 30, 0xC0C0C0);
    for (const Case& c : cases) {
        gdi::Surface after = before;
        for (auto [x, y] : c.changed)
            after.set_pixel(x, y, 0x000080);
        const auto got = display::changed_rectangle(before, after);
        // Once both sides agree on having a rectangle, the check on got alone also covers reading
        // c.rectangle below.
        ASSERT_EQ(got.has_value(), c.rectangle.has_value()) << c.name;
        if (!got)
            continue;
        EXPECT_EQ(got->left, c.rectangle->left) << c.name;
        EXPECT_EQ(got->top, c.rectangle->top) << c.name;
        EXPECT_EQ(got->right, c.rectangle->right) << c.name;
        EXPECT_EQ(got->bottom, c.rectangle->bottom) << c.name;
    }
}

TEST(FrameUpdate, AScreenOfAnotherSizeIsSentWhole) {
    const auto got = display::changed_rectangle(gdi::Surface(), gdi::Surface(40, 30));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->right, 40);
    EXPECT_EQ(got->bottom, 30);
}

TEST(FrameUpdate, TheMessageNamesItsPlaceBeforeThePicture) {
    gdi::Surface frame(600, 400, 0xFFFFFF);
    // Both coordinates exceed 255, so each needs its second byte: 300 is 0x012C and 258 is 0x0102.
    const auto message = display::frame_update(frame, RECT{300, 258, 310, 260});
    // Stops the test on a short message, since the iterators below reach eight bytes in.
    ASSERT_GT(message.size(), 12u);
    EXPECT_EQ(std::vector<uint8_t>(message.begin(), message.begin() + 4),
              (std::vector<uint8_t>{0x2C, 0x01, 0x02, 0x01})); // 300 and 258, little-endian
    EXPECT_EQ(std::vector<uint8_t>(message.begin() + 4, message.begin() + 8),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
}

} // namespace
