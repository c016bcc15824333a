// The GDI state object: construction from a machine, the current instance, and calls made
// with no GDI installed.
#include <gtest/gtest.h>

#include "base/machine_config.h"
#include "gdi/gdi.h"

namespace gdi::testing {

// Checks how a Gdi is built and made current, and the surface copying below it. The tests make
// their own Gdi objects instead of using the fixture, because a GdiScope decides which one the
// free functions work on, and some tests need none at all. A scope has to end before the test
// does, or the tests that expect no current GDI would fail. The blit test works on plain surfaces
// and needs no Gdi.
TEST(GdiState, ScreenComesFromTheMachine) {
    base::MachineConfig machine;
    machine.screen_width = 800;
    machine.screen_height = 600;
    machine.colors = 256;
    Gdi g(machine);
    GdiScope scope(g);
    EXPECT_EQ(g.screen().width(), 800);
    EXPECT_EQ(g.screen().height(), 600);
    EXPECT_EQ(g.screen().pixel(5, 5), 0xC0C0C0u) << "the desktop colour";
    HDC dc = create_screen_dc();
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), 256);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);
    // 8 bits for each pixel give the 256 colours, since 2 to the power of 8 is 256.
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 8);
    EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
    EXPECT_EQ(g.dc_count(), 1u);
    release_dc(dc);
    EXPECT_EQ(g.dc_count(), 0u);
}

TEST(GdiState, ScopesNestAndRestore) {
    Gdi outer(16, 16, 16), inner(8, 8, 2);
    EXPECT_FALSE(has_gdi());
    {
        GdiScope a(outer);
        {
            GdiScope b(inner);
            // Comparing addresses shows that the very same object is current, not an equal one.
            EXPECT_EQ(&gdi(), &inner);
        }
        EXPECT_EQ(&gdi(), &outer);
    }
    EXPECT_FALSE(has_gdi());
}

TEST(GdiState, CallsWithoutAGdiFailQuietly) {
    // Stops here if a GDI is still installed, since the results below would then mean something
    // else.
    ASSERT_FALSE(has_gdi());
    RECT r{0, 0, 1, 1};
    EXPECT_EQ(GetStockObject(BLACK_BRUSH), 0);
    EXPECT_EQ(CreateSolidBrush(0), 0);
    EXPECT_EQ(FillRect(1, &r, 1), 0);
    EXPECT_EQ(GetTextExtent(1, "a", 1), 0u);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0u);
    EXPECT_EQ(DrawText(1, "a", 1, &r, 0), 0);
    EXPECT_EQ(CreateCompatibleDC(0), 0);
}

TEST(GdiState, HandlesAreSixteenBitAndDistinct) {
    Gdi g(8, 8, 16);
    GdiScope scope(g);
    HBRUSH a = CreateSolidBrush(1), b = CreateSolidBrush(2);
    EXPECT_NE(a, b);
    HDC dc = create_screen_dc();
    // Brushes and DCs are compared with each other too: a handle must not name one of each.
    EXPECT_NE(dc, a);
    EXPECT_NE(dc, 0);
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_EQ(SelectObject(dc, a), 0) << "a deleted handle";
    release_dc(dc);
}

TEST(SurfaceBlit, CopiesARectangleCutToBothSurfaces) {
    Surface source(3, 2, 0x111111);
    // Two marked pixels in opposite corners show which part of the source arrived, not just how
    // much.
    source.set_pixel(0, 0, 0xAA0000);
    source.set_pixel(2, 1, 0x00BB00);
    struct Case {
        const char* name;
        int sx, sy, w, h, x, y;
        int copied; // pixels that change
        int check_x, check_y;
        uint32_t check; // a pixel of the destination afterwards
    } cases[] = {
        {"whole", 0, 0, 3, 2, 1, 1, 6, 1, 1, 0xAA0000},
        {"past the right and bottom", 0, 0, 3, 2, 3, 3, 1, 3, 3, 0xAA0000},
        {"negative destination", 0, 0, 3, 2, -2, -1, 1, 0, 0, 0x00BB00},
        {"source rectangle too big", 1, 1, 10, 10, 0, 0, 2, 1, 0, 0x00BB00},
        {"nothing", 0, 0, 0, 2, 0, 0, 0, 0, 0, 0xFFFFFF},
    };
    // With the destination at (-2, -1), only source pixel (2, 1) lands on the surface, at (0, 0).
    // No source pixel is white, so counting the non-white ones counts the copied ones.
    for (const Case& c : cases) {
        Surface dest(4, 4, 0xFFFFFF);
        dest.blit(source, c.sx, c.sy, c.w, c.h, c.x, c.y);
        int changed = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                changed += dest.pixel(x, y) != 0xFFFFFF;
        EXPECT_EQ(changed, c.copied) << c.name;
        EXPECT_EQ(dest.pixel(c.check_x, c.check_y), c.check) << c.name;
    }
}

} // namespace gdi::testing
