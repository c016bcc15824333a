// DrawText layout: alignment, centring, word breaks, measuring and & mnemonics.
#include <cstring>

#include "gdi_fixture.h"

namespace gdi::testing {

// Checks the text layout by looking at pixels and at measured sizes. A test makes a white surface
// through the helper, draws or measures on its DC, then reads the surface back through the ink box
// or the fixture's pixel counts. Expected widths come from the same DC and font as the drawing, so
// only the line height of 13 is a fixed number. Calls that only measure must come before drawing
// wherever a test also expects a blank surface.
class DrawTextTest : public GdiTest {
  protected:
    HDC helv_dc(int w, int h) {
        HDC dc = make_dc(w, h);
        SelectObject(dc, create_point_font("Helv", 8, false));
        SetBkMode(dc, TRANSPARENT);
        return dc;
    }
    // The bounding box of every non-white pixel.
    RECT ink_box() const {
        // Starts inside out, so the first inked pixel replaces all four sides. On a blank surface
        // it is returned unchanged, with right and bottom at -1.
        RECT box{32767, 32767, -1, -1};
        for (int y = 0; y < m_surface.height(); ++y)
            for (int x = 0; x < m_surface.width(); ++x)
                if (m_surface.pixel(x, y) != 0xFFFFFF) {
                    box.left = std::min<int16_t>(box.left, x);
                    box.top = std::min<int16_t>(box.top, y);
                    // Right and bottom are exclusive, as in any RECT: a single pixel at (5, 3)
                    // gives {5, 3, 6, 4}.
                    box.right = std::max<int16_t>(box.right, x + 1);
                    box.bottom = std::max<int16_t>(box.bottom, y + 1);
                }
        return box;
    }
    int width_of(HDC dc, const char* text) {
        // The extent packs the width in the low word and the height in the high word.
        return LOWORD(GetTextExtent(dc, text, static_cast<int>(std::strlen(text))));
    }
};

TEST_F(DrawTextTest, CentredSingleLineSitsInTheMiddle) {
    HDC dc = helv_dc(100, 40);
    RECT r{0, 0, 100, 40};
    int height = DrawText(dc, "Cancel", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EXPECT_EQ(height, 13);
    RECT ink = ink_box();
    int w = width_of(dc, "Cancel");
    EXPECT_GE(ink.left, (100 - w) / 2);
    EXPECT_LE(ink.right, (100 + w) / 2 + 1);
    // Glyphs need not fill their advance width, so the two margins may differ by a few pixels.
    EXPECT_LE(std::abs(ink.left - (100 - ink.right)), 3) << "margins left and right match";
    EXPECT_GE(ink.top, (40 - 13) / 2);
    EXPECT_LE(ink.bottom, (40 - 13) / 2 + 13);
}

TEST_F(DrawTextTest, RightAlignedEndsAtTheRightEdge) {
    HDC dc = helv_dc(100, 20);
    RECT r{0, 0, 90, 20};
    DrawText(dc, "Next", -1, &r, DT_RIGHT | DT_SINGLELINE);
    RECT ink = ink_box();
    EXPECT_LE(ink.right, 90);
    // The rectangle ends 10 pixels before the surface does, so this tells its edge from the
    // surface's.
    EXPECT_GE(ink.right, 90 - 2);
}

TEST_F(DrawTextTest, WordBreakKeepsWordsWholeAndMeasuresTheLines) {
    HDC dc = helv_dc(200, 100);
    const char* text = "one two three four";
    int one_two = width_of(dc, "one two");
    // Two pixels more than "one two" needs, which is too little for "three" to join the first
    // line.
    RECT r{0, 0, static_cast<int16_t>(one_two + 2), 100};
    // DT_CALCRECT writes its result into the rectangle, so a copy is measured and r stays as given
    // for the real drawing.
    RECT measured = r;
    int height = DrawText(dc, text, -1, &measured, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(height, 3 * 13) << "one two / three / four";
    EXPECT_EQ(measured.bottom, 3 * 13);
    EXPECT_EQ(measured.right, one_two) << "the widest line";
    EXPECT_EQ(count_not(0xFFFFFF, {0, 0, 200, 100}), 0) << "measuring draws nothing";
    DrawText(dc, text, -1, &r, DT_WORDBREAK);
    EXPECT_LE(ink_box().right, r.right);
    // The third line of 13 pixels covers rows 26 to 38.
    EXPECT_GT(count_not(0xFFFFFF, {0, 26, 200, 39}), 0) << "a third line";
}

TEST_F(DrawTextTest, LineBreaksAndOverlongWords) {
    HDC dc = helv_dc(10, 10);
    struct Case {
        const char* name;
        const char* text;
        UINT format;
        int width;
        // 0 means that the number depends on the font, and the test asks only for more than two
        // lines.
        int lines;
    } cases[] = {
        {"CR LF", "first\r\nsecond", 0, 200, 2},
        {"LF alone", "first\nsecond\nthird", 0, 200, 3},
        {"single line ignores breaks", "first\r\nsecond", DT_SINGLELINE, 200, 1},
        {"empty line kept", "a\r\n\r\nb", 0, 200, 3},
        {"a word wider than the line is cut", "Installationsverzeichnis", DT_WORDBREAK, 30, 0},
    };
    for (const Case& c : cases) {
        // The empty height does no harm: DT_CALCRECT works out the bottom from the lines.
        RECT r{0, 0, static_cast<int16_t>(c.width), 0};
        int height = DrawText(dc, c.text, -1, &r, c.format | DT_CALCRECT);
        if (c.lines > 0)
            EXPECT_EQ(height, 13 * c.lines) << c.name;
        else
            EXPECT_GT(height, 13 * 2) << c.name;
    }
}

TEST_F(DrawTextTest, MnemonicPrefixes) {
    HDC dc = helv_dc(100, 20);
    RECT r{0, 0, 100, 20};
    struct Case {
        const char* text;
        UINT format;
        const char* shown;
    } cases[] = {
        {"&Next", 0, "Next"},
        {"Fish && Chips", 0, "Fish & Chips"},
        {"&Next", DT_NOPREFIX, "&Next"},
        {"End&", 0, "End"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, because measuring overwrites the right side.
        RECT m = r;
        DrawText(dc, c.text, -1, &m, c.format | DT_CALCRECT | DT_SINGLELINE);
        EXPECT_EQ(m.right, width_of(dc, c.shown)) << c.text;
    }
    // The underline sits under the mnemonic letter only, just below the baseline.
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    DrawText(dc, "&Next", -1, &r, DT_SINGLELINE);
    int n = width_of(dc, "N");
    int row = tm.tmAscent + 1;
    // The strip is n pixels wide and one high, so a count of n means an unbroken line under the N.
    EXPECT_EQ(count_not(0xFFFFFF, {0, static_cast<int16_t>(row), static_cast<int16_t>(n),
                                   static_cast<int16_t>(row + 1)}),
              n);
    EXPECT_EQ(count_not(0xFFFFFF, {static_cast<int16_t>(n + 1), static_cast<int16_t>(row), 100,
                                   static_cast<int16_t>(row + 1)}),
              0);
}

TEST_F(DrawTextTest, TextIsClippedToTheRectangleUnlessNoClip) {
    HDC dc = helv_dc(100, 20);
    RECT r{0, 0, 12, 20};
    // The clipped drawing must come first: both go on the same surface, and ink left by the
    // unclipped one would spoil this check.
    DrawText(dc, "Wonderful", -1, &r, DT_SINGLELINE);
    EXPECT_LE(ink_box().right, 12);
    DrawText(dc, "Wonderful", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(ink_box().right, 12);
}

} // namespace gdi::testing
