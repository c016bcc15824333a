// Filling, framing, lines, pixels and focus rectangles, checked pixel by pixel.
#include "gdi_fixture.h"

namespace gdi::testing {

using ShapesTest = GdiTest;

// The rectangle from 1,1 to 4,3 gives 3 by 2 painted pixels: column 4 and row 3 are already
// outside.
TEST_F(ShapesTest, FillRectCoversLeftTopButNotRightBottom) {
    HDC dc = make_dc(6, 5);
    RECT r{1, 1, 4, 3};
    EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
    EXPECT_EQ(picture({0, 0, 6, 5}), "......\n"
                                     ".###..\n"
                                     ".###..\n"
                                     "......\n"
                                     "......\n");
}

// The right and bottom edges are exclusive here too, so the frame's last column is 4 and its last
// row 5, and the pixels within stay as they were.
TEST_F(ShapesTest, FrameRectDrawsOnePixelInsideTheRectangle) {
    HDC dc = make_dc(6, 6);
    RECT r{0, 1, 5, 6};
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(picture({0, 0, 6, 6}), "......\n"
                                     "#####.\n"
                                     "#...#.\n"
                                     "#...#.\n"
                                     "#...#.\n"
                                     "#####.\n");
}

TEST_F(ShapesTest, BrushesGiveTheirColours) {
    // The solid brush's 0x123456 is expected back bit for bit, so the display is switched to
    // direct_colors for the length of this test.
    const ScopedDisplay display(direct_colors);
    HDC dc = make_dc(4, 4);
    // The last case passes no real handle: FillRect also takes a system colour's index plus one,
    // the one being added so that index 0 does not look like a null brush. Neighbouring cases
    // differ in colour, so a fill that did nothing would show.
    struct Case {
        const char* name;
        HBRUSH brush;
        uint32_t expected;
    } cases[] = {
        {"light grey stock", static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)), 0xC0C0C0},
        {"grey stock", static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)), 0x808080},
        {"solid", CreateSolidBrush(RGB(0x12, 0x34, 0x56)), 0x123456},
        {"system colour brush", GetSysColorBrush(COLOR_ACTIVECAPTION), 0x000080},
        {"system colour index + 1", static_cast<HBRUSH>(COLOR_BTNSHADOW + 1), 0x808080},
    };
    RECT r{0, 0, 4, 4};
    for (const Case& c : cases) {
        FillRect(dc, &r, c.brush);
        EXPECT_EQ(px(2, 2), c.expected) << c.name;
    }
    // Relies on the last case above having left the surface at 0x808080, which must still be there
    // afterwards.
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(px(2, 2), 0x808080u) << "a hollow brush paints nothing";
}

TEST_F(ShapesTest, OriginAndClipOfADc) {
    m_surface.resize(8, 8, 0xFFFFFF);
    // The origin and the clip are both given in surface coordinates, whereas the drawing calls
    // below count from the origin.
    HDC dc = create_dc(m_surface, POINT{2, 3}, RECT{2, 3, 6, 8});
    RECT r{-5, -5, 10, 10}; // far larger than the clip
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The clip is 4 wide and 5 high. Counting the same 20 black pixels on the whole surface and
    // within the clip proves that none fell outside.
    EXPECT_EQ(count_pixels(0, {0, 0, 8, 8}), 4 * 5);
    EXPECT_EQ(count_pixels(0, {2, 3, 6, 8}), 4 * 5);
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    EXPECT_EQ(px(2, 3), 0xFF0000u) << "logical 0,0 is the origin";
    // Takes logical coordinates and can just narrow the clip. What remains is the one pixel at
    // logical 1,1, which is 3,4 on the surface, so the white fill below changes a single pixel.
    IntersectClipRect(dc, 1, 1, 2, 2);
    RECT box{};
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    // The box comes back in logical coordinates; on the surface its left edge would be 3.
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.bottom, 2);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(count_pixels(0xFFFFFF, {2, 3, 6, 8}), 1);
}

// The outline comes from the DC's own pen and lies inside the rectangle, in columns 0 to 4 and
// rows 0 to 3. The picture shows the grey as a question mark, so its exact value is checked
// separately.
TEST_F(ShapesTest, RectangleHasPenOutlineAndBrushInside) {
    HDC dc = make_dc(6, 5);
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    Rectangle(dc, 0, 0, 5, 4);
    EXPECT_EQ(picture({0, 0, 6, 5}), "#####.\n"
                                     "#???#.\n"
                                     "#???#.\n"
                                     "#####.\n"
                                     "......\n");
    EXPECT_EQ(px(2, 1), 0x808080u);
}

TEST_F(ShapesTest, LineToLeavesOutItsLastPoint) {
    HDC dc = make_dc(5, 3);
    MoveTo(dc, 0, 1);
    LineTo(dc, 4, 1);
    EXPECT_EQ(picture({0, 0, 5, 3}), ".....\n"
                                     "####.\n"
                                     ".....\n");
    // MoveTo returns the position it replaces, x in the low word and y in the high one. The line
    // left it at 4,1 although that pixel was not painted, so a following line would start there
    // without a gap.
    DWORD previous = MoveTo(dc, 0, 0);
    EXPECT_EQ(LOWORD(previous), 4);
    EXPECT_EQ(HIWORD(previous), 1);
}

TEST_F(ShapesTest, PixelsReadBackAndOutsideTheClipAreInvalid) {
    const ScopedDisplay display(direct_colors);
    HDC dc = make_dc(3, 3);
    // As a COLORREF this colour is 0x030201, with red lowest; the surface holds it the other way
    // round as 0x010203.
    EXPECT_EQ(SetPixel(dc, 1, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(1, 2, 3));
    EXPECT_EQ(px(1, 1), 0x010203u) << "framebuffer pixels are 0x00RRGGBB";
    // Column 3 is the first one outside the 3 by 3 area. No COLORREF made by RGB has its top byte
    // set, so 0xFFFFFFFF cannot be mistaken for a colour.
    EXPECT_EQ(GetPixel(dc, 3, 0), 0xFFFFFFFFu);
    EXPECT_EQ(SetPixel(dc, -1, 0, 0), 0xFFFFFFFFu);
}

TEST_F(ShapesTest, FocusRectangleIsDottedAndDrawingItTwiceRemovesIt) {
    HDC dc = make_dc(6, 4);
    RECT r{0, 0, 6, 4};
    DrawFocusRect(dc, &r);
    // Here a border pixel is dotted where x + y is even: 0,0 and 5,1 are, 1,0 and 5,2 are not.
    EXPECT_EQ(picture({0, 0, 6, 4}), "#.#.#.\n"
                                     ".....#\n"
                                     "#.....\n"
                                     ".#.#.#\n");
    EXPECT_EQ(px(0, 0), 0u);
    EXPECT_EQ(px(1, 0), 0xFFFFFFu);
    EXPECT_EQ(px(2, 2), 0xFFFFFFu) << "inside is untouched";
    // The dots invert what lies under them, so the same call again restores it and all 6 * 4 = 24
    // pixels are white once more.
    DrawFocusRect(dc, &r);
    EXPECT_EQ(count_pixels(0xFFFFFF, r), 24);
}

TEST_F(ShapesTest, ObjectLifetime) {
    HDC dc = make_dc(2, 2);
    HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    HGDIOBJ old = SelectObject(dc, brush);
    EXPECT_EQ(old, GetStockObject(WHITE_BRUSH));
    // A refused deletion must leave the brush usable: the next line gets the same handle back as
    // the one being replaced, and after that the deletion succeeds.
    EXPECT_FALSE(DeleteObject(brush)) << "a selected brush stays";
    EXPECT_EQ(SelectObject(dc, old), brush);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush)) << "already deleted";
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects ignore deletion";
    EXPECT_NE(GetStockObject(BLACK_PEN), 0);
    LOGBRUSH lb{};
    EXPECT_EQ(GetObject(GetStockObject(GRAY_BRUSH), sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbColor, RGB(128, 128, 128));
    EXPECT_EQ(SelectObject(dc, 0x3FFE), 0) << "unknown handle";
    // Once released, the DC's handle is no longer accepted, even with a stock brush that is valid
    // itself.
    release_dc(dc);
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), 0) << "released DC";
}

TEST_F(ShapesTest, SaveAndRestoreDc) {
    HDC dc = make_dc(2, 2);
    int level = SaveDC(dc);
    SetTextColor(dc, RGB(1, 1, 1));
    HBRUSH brush = CreateSolidBrush(RGB(5, 5, 5));
    SelectObject(dc, brush);
    // Going back to the saved level restores the selected objects as well as the attributes, so
    // the text is black again and the brush can be deleted.
    EXPECT_TRUE(RestoreDC(dc, level));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_TRUE(DeleteObject(brush)) << "no longer selected after the restore";
    // Minus one means the most recent save, and the restore above has already used that up.
    EXPECT_FALSE(RestoreDC(dc, -1)) << "nothing left to restore";
}

} // namespace gdi::testing
