// The GDI state object: construction from a machine, the current instance, and calls made
// with no GDI installed.
#include <gtest/gtest.h>

#include "gdi/gdi.h"
#include "kernel/machine_config.h"

namespace gdi::testing {

TEST(GdiState, ScreenComesFromTheMachine) {
    kernel::MachineConfig machine;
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
            EXPECT_EQ(&gdi(), &inner);
        }
        EXPECT_EQ(&gdi(), &outer);
    }
    EXPECT_FALSE(has_gdi());
}

TEST(GdiState, CallsWithoutAGdiFailQuietly) {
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
    EXPECT_NE(dc, a);
    EXPECT_NE(dc, 0);
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_EQ(SelectObject(dc, a), 0) << "a deleted handle";
    release_dc(dc);
}

} // namespace gdi::testing
