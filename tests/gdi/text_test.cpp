// Text output: opaque and clipped rectangles, colours, extents, metrics and accents.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gdi_fixture.h"

namespace gdi::testing {

class TextTest : public GdiTest {
  protected:
    // Starts a new picture with the dialog font selected. The counting helpers take no DC, so a
    // count still needed later must be stored before this is called again. The fill is a
    // 0x00RRGGBB pixel, unlike the COLORREFs that SetTextColor and SetBkColor take.
    HDC helv_dc(int w, int h, uint32_t fill = 0xFFFFFF) {
        HDC dc = make_dc(w, h, fill);
        m_font = create_point_font("Helv", 8, false);
        SelectObject(dc, m_font);
        return dc;
    }
    // Takes the length from the terminating zero and passes no table of advances, so the
    // characters stand at the font's own widths.
    BOOL out(HDC dc, int x, int y, UINT options, const RECT* r, const char* text) {
        return ExtTextOut(dc, x, y, options, r, text, static_cast<UINT>(std::strlen(text)),
                          nullptr);
    }
    // GetTextExtent packs both figures into one DWORD, the width in the low word and the height in
    // the high one; here they become a SIZE that can be calculated with.
    SIZE extent(HDC dc, const char* text) {
        DWORD e = GetTextExtent(dc, text, static_cast<int>(std::strlen(text)));
        return SIZE{static_cast<int16_t>(LOWORD(e)), static_cast<int16_t>(HIWORD(e))};
    }
    HFONT m_font = 0;
};

TEST_F(TextTest, OpaqueFillsTheWholeRectangleWhateverTheBackgroundMode) {
    HDC dc = helv_dc(40, 20);
    // This mode governs the background of the text's own cell; the rectangle of ETO_OPAQUE has to
    // be filled regardless, in the background colour.
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, RGB(0, 0, 255));
    RECT r{2, 3, 30, 17};
    out(dc, 2, 3, ETO_OPAQUE, &r, "");
    // The rectangle is 30 - 2 = 28 wide and 17 - 3 = 14 high. The same count over the whole
    // surface shows that the fill stopped at its edges.
    EXPECT_EQ(count_pixels(0x0000FF, r), 28 * 14);
    EXPECT_EQ(count_pixels(0x0000FF, {0, 0, 40, 20}), 28 * 14) << "nothing outside";
}

TEST_F(TextTest, ClippedTextStaysInsideItsRectangle) {
    HDC dc = helv_dc(60, 20);
    SetBkMode(dc, TRANSPARENT);
    RECT r{10, 2, 20, 15};
    // Starts at x = 4, left of the rectangle's edge at 10, so that the clip has to cut on the left
    // as well as on the right.
    out(dc, 4, 2, ETO_CLIPPED, &r, "WWWWWW");
    EXPECT_GT(count_not(0xFFFFFF, r), 0) << "some ink inside";
    EXPECT_EQ(count_not(0xFFFFFF, {0, 0, 60, 20}), count_not(0xFFFFFF, r)) << "none outside";
    // The same text unclipped runs past the rectangle on both sides.
    HDC dc2 = helv_dc(60, 20);
    SetBkMode(dc2, TRANSPARENT);
    // The counter-check: without ETO_CLIPPED the same text leaves ink on both sides, so the result
    // above is due to the clip and not to a text too short to reach it.
    out(dc2, 4, 2, 0, &r, "WWWWWW");
    EXPECT_GT(count_not(0xFFFFFF, {0, 0, 10, 20}), 0);
    EXPECT_GT(count_not(0xFFFFFF, {20, 0, 60, 20}), 0);
}

TEST_F(TextTest, InkIsTheTextColourAndAnOpaqueCellTheBackground) {
    HDC dc = helv_dc(60, 20, 0x00FF00);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(255, 255, 0));
    // No rectangle and no options: the yellow comes from the opaque background mode, which fills
    // the text's cell. The green surface tells cell from untouched ground.
    out(dc, 1, 1, 0, nullptr, "Hello");
    SIZE size = extent(dc, "Hello");
    RECT cell{1, 1, static_cast<int16_t>(1 + size.cx), static_cast<int16_t>(1 + size.cy)};
    // Ink and background together must account for every pixel of the cell, so a blended edge
    // between red and yellow would fail the test.
    int ink = count_pixels(0xFF0000, cell), back = count_pixels(0xFFFF00, cell);
    EXPECT_GT(ink, 0);
    EXPECT_EQ(ink + back, size.cx * size.cy) << "the cell holds only ink and background";
    EXPECT_EQ(count_pixels(0x00FF00, {0, 0, 60, 20}), 60 * 20 - size.cx * size.cy);
}

// The percentage bar paints one text twice, inverted on either side of a split.
TEST_F(TextTest, TwoClippedHalvesMakeOneInvertedText) {
    HDC dc = helv_dc(50, 15);
    const uint32_t blue = 0x0000FF, white = 0xFFFFFF;
    // The halves meet at x = 20, which belongs to the right one, so no column is painted twice or
    // left out: 19 and 29 columns, each 13 rows high.
    RECT filled{1, 1, 20, 14}, empty{20, 1, 49, 14};
    SIZE size = extent(dc, " 42%");
    // Worked out once for the whole bar and used in both calls, so that a glyph cut at the split
    // goes on in the other half without a shift.
    int x = (49 - size.cx) / 2, y = (14 - size.cy) / 2;
    SetBkColor(dc, RGB(0, 0, 255));
    SetTextColor(dc, RGB(255, 255, 255));
    out(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &filled, " 42%");
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 255));
    out(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &empty, " 42%");
    // Each half must be made of the two colours alone, 19 * 13 = 247 pixels on the left and 29 *
    // 13 = 377 on the right.
    EXPECT_EQ(count_pixels(blue, filled) + count_pixels(white, filled), 19 * 13);
    EXPECT_GT(count_pixels(white, filled), 0) << "light text over the filled part";
    EXPECT_GT(count_pixels(blue, empty), 0) << "dark text over the empty part";
    EXPECT_EQ(count_pixels(blue, empty) + count_pixels(white, empty), 29 * 13);
}

TEST_F(TextTest, ExtentsGrowWithTheTextAndPackWidthLowHeightHigh) {
    HDC dc = helv_dc(4, 4);
    SIZE one = extent(dc, "Installing");
    SIZE two = extent(dc, "Installing...");
    EXPECT_GT(two.cx, one.cx);
    EXPECT_EQ(one.cy, 13) << "Helv 8 at 96 dpi";
    EXPECT_EQ(extent(dc, "").cx, 0);
    // Widths simply add up, with no kerning between letters, so a text may be measured in pieces.
    EXPECT_EQ(extent(dc, "ab").cx, extent(dc, "a").cx + extent(dc, "b").cx);
    SIZE point{};
    // Takes the length separately, ten for this word, and must agree with the packed result of
    // GetTextExtent.
    EXPECT_TRUE(GetTextExtentPoint(dc, "Installing", 10, &point));
    EXPECT_EQ(point.cx, one.cx);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
}

TEST_F(TextTest, DialogBaseUnitsOfTheDialogFont) {
    HFONT helv = create_point_font("Helv", 8, false);
    // Dialog templates count in quarters of the x unit and eighths of the y unit, so with 6 and 13
    // a control 40 units wide and 16 high becomes 40 * 6 / 4 = 60 by 16 * 13 / 8 = 26 pixels.
    BaseUnits units = base_units(helv);
    EXPECT_EQ(units.x, 6);
    EXPECT_EQ(units.y, 13);
    HFONT sans = create_point_font("MS Sans Serif", 8, false);
    EXPECT_EQ(base_units(sans).x, units.x) << "both faces are the one sans-serif";
    BaseUnits system = system_base_units();
    EXPECT_EQ(system.y, 16);
    EXPECT_GT(system.x, units.x);
    DeleteObject(helv);
    DeleteObject(sans);
}

TEST_F(TextTest, BoldIsWiderThanRegular) {
    HDC dc = helv_dc(4, 4);
    SIZE regular = extent(dc, "Deutsch");
    // A negative height asks for the size of the letters without the internal leading. Eight
    // points at 96 dpi are 8 * 96 / 72, rounded to 11 pixels, so this is the size of the regular
    // font and the weight alone makes the difference.
    HFONT bold = CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Helv");
    SelectObject(dc, bold);
    EXPECT_GT(extent(dc, "Deutsch").cx, regular.cx);
    LOGFONT lf{};
    EXPECT_EQ(GetObject(bold, sizeof lf, &lf), int(sizeof lf));
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_STREQ(lf.lfFaceName, "Helv");
}

TEST_F(TextTest, AccentedLettersRenderWithTheirMarks) {
    struct Case {
        const char* name;
        const char* accented;
        const char* plain; // the same letter without its mark, or empty
    } cases[] = {
        {"e acute", "\xE9", "e"},         {"o diaeresis", "\xF6", "o"},
        {"u diaeresis", "\xFC", "u"},     {"c cedilla", "\xE7", "c"},
        {"capital A grave", "\xC0", "A"}, {"sharp s", "\xDF", ""},
        {"right quote", "\x92", ""},      {"euro", "\x80", ""},
    };
    for (const Case& c : cases) {
        HDC dc = helv_dc(20, 16);
        SetBkMode(dc, TRANSPARENT);
        out(dc, 2, 1, 0, nullptr, c.accented);
        // Stored before the plain letter's DC is made below, as that starts a new picture.
        int accented = count_not(0xFFFFFF, {0, 0, 20, 16});
        EXPECT_GT(accented, 0) << c.name;
        // A mark must add ink to its base letter. The characters without a base letter are just
        // checked to draw something.
        if (*c.plain) {
            HDC plain = helv_dc(20, 16);
            SetBkMode(plain, TRANSPARENT);
            out(plain, 2, 1, 0, nullptr, c.plain);
            EXPECT_GT(accented, count_not(0xFFFFFF, {0, 0, 20, 16})) << c.name << ": the mark";
        }
    }
}

TEST_F(TextTest, CapitalAccentsFitTheCell) {
    HDC dc = helv_dc(20, 13);
    SetBkMode(dc, TRANSPARENT);
    RECT cell{0, 0, 20, 13};
    // Drawn at the very top of a cell 13 rows high, where the mark has the least room: row 0 must
    // stay blank and the dots must show in row 1 or 2.
    out(dc, 2, 0, ETO_CLIPPED, &cell, "\xD6");
    EXPECT_EQ(count_not(0xFFFFFF, {0, 0, 20, 1}), 0) << "the top row stays free for a frame";
    EXPECT_GT(count_not(0xFFFFFF, {0, 1, 20, 3}), 0) << "the dots are drawn";
}

// The rows of one letter drawn in a cell, each as its runs of ink.
struct LetterRows {
    std::vector<std::vector<int>> runs; // per cell row, the length of each run of ink
    int ink_outside = 0;                // pixels above or below the cell
    int baseline = 0;                   // the cell row just below the letter's foot
};

// Marks must read at the dialog font's size (and the caption's): two dots apart, one blank
// row between a mark and the letter, a cedilla below the foot, and nothing outside the cell.
TEST_F(TextTest, MarksOfCapitalsStandApartFromTheirLetters) {
    // TwoDots and Above both call for a blank row under the mark, and TwoDots also for two
    // separate runs in it. Below calls for the opposite, a letter without a gap and ink under its
    // foot.
    enum class Mark { TwoDots, Above, Below };
    struct Case {
        const char* name;
        const char* letter;
        Mark mark;
    } cases[] = {
        {"A diaeresis", "\xC4", Mark::TwoDots}, {"O diaeresis", "\xD6", Mark::TwoDots},
        {"U diaeresis", "\xDC", Mark::TwoDots}, {"E diaeresis", "\xCB", Mark::TwoDots},
        {"E acute", "\xC9", Mark::Above},       {"E grave", "\xC8", Mark::Above},
        {"E circumflex", "\xCA", Mark::Above},  {"A ring", "\xC5", Mark::Above},
        {"A grave", "\xC0", Mark::Above},       {"N tilde", "\xD1", Mark::Above},
        {"C cedilla", "\xC7", Mark::Below},
    };
    struct Font {
        const char* name;
        HFONT font;
    } fonts[] = {{"dialog font", create_point_font("Helv", 8, false)},
                 {"System font", static_cast<HFONT>(GetStockObject(SYSTEM_FONT))}};
    // The letter is drawn three rows down, so that ink above its cell still lands on the surface
    // and can be counted.
    constexpr int margin = 3;
    for (const Font& f : fonts) {
        for (const Case& c : cases) {
            HDC dc = make_dc(30, 30);
            SelectObject(dc, f.font);
            SetBkMode(dc, TRANSPARENT);
            TEXTMETRIC tm{};
            GetTextMetrics(dc, &tm);
            out(dc, 2, margin, 0, nullptr, c.letter);
            LetterRows rows;
            // The ascent is the number of rows above the baseline: with 11, the letter stands in
            // rows 0 to 10 and whatever hangs below its foot begins in row 11.
            rows.baseline = tm.tmAscent;
            for (int y = 0; y < 30; ++y) {
                std::vector<int> runs;
                // Goes one step past the last column. That step counts as blank and so closes a
                // run that reaches the right edge; the test of x comes first, so no pixel outside
                // is read.
                for (int x = 0, run = 0; x <= 30; ++x) {
                    bool ink = x < 30 && px(x, y) != 0xFFFFFF;
                    if (ink)
                        ++run;
                    else if (run > 0)
                        runs.push_back(std::exchange(run, 0));
                }
                // Back to rows of the cell: with a margin of 3 and a height of 13, y = 3 is row 0,
                // y = 15 is row 12, and y = 16 is already outside.
                int cell_row = y - margin;
                if (cell_row < 0 || cell_row >= tm.tmHeight) {
                    for (int n : runs)
                        rows.ink_outside += n;
                } else {
                    // Blank rows are added too, as empty lists, so that the index in runs is
                    // always the row of the cell.
                    rows.runs.push_back(runs);
                }
            }
            // Every failure below carries a picture of the cell, so it can be judged without
            // running the test again.
            const std::string shown =
                std::string(f.name) + ", " + c.name + ":\n" +
                picture({0, margin, 30, static_cast<int16_t>(margin + tm.tmHeight)});
            EXPECT_EQ(rows.ink_outside, 0) << shown << "ink outside the cell";
            // From the top: the mark's rows, a blank row, then the letter down to its foot.
            int first = 0;
            // Finds the first row with ink. The bound stops the search at the baseline if the
            // letter drew nothing.
            while (first < rows.baseline && rows.runs[first].empty())
                ++first;
            // From the first inked row on to the first blank one; gap ends at the baseline if
            // there is no blank row on the way.
            int gap = first;
            while (gap < rows.baseline && !rows.runs[gap].empty())
                ++gap;
            // A cedilla is looked for from the baseline down. The letter above it must have no
            // blank row, so gap has to have run all the way to the baseline.
            if (c.mark == Mark::Below) {
                int below = 0;
                for (int y = rows.baseline; y < tm.tmHeight; ++y)
                    below += static_cast<int>(rows.runs[y].size());
                EXPECT_GT(below, 0) << shown << "the cedilla hangs below the foot";
                EXPECT_EQ(gap, rows.baseline) << shown << "the letter stands in one piece";
                continue;
            }
            // Also guards the index below: past this point gap is above the baseline, so gap + 1
            // is at most the baseline's row. Going on with the next letter instead of stopping
            // lets one run report them all.
            if (gap >= rows.baseline) {
                ADD_FAILURE() << shown << "no blank row between mark and letter";
                continue;
            }
            // Exactly one blank row is wanted: with a mark in rows 1 and 2, gap is 3 and row 4
            // must have ink again.
            EXPECT_FALSE(rows.runs[gap + 1].empty()) << shown << "the letter follows the gap";
            if (c.mark == Mark::TwoDots) {
                bool apart = false;
                // One row with exactly two runs of ink is enough, since the dots need not be apart
                // in every row of the mark.
                for (int y = first; y < gap; ++y)
                    apart = apart || rows.runs[y].size() == 2;
                EXPECT_TRUE(apart) << shown << "the two dots run together";
            }
        }
    }
    // The other entry is a stock font, which the test did not create.
    DeleteObject(fonts[0].font);
}

TEST_F(TextTest, AlignmentMovesTheReferencePoint) {
    HDC dc = helv_dc(4, 4);
    SIZE size = extent(dc, "Abc");
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    struct Case {
        const char* name;
        // The expected corner of the cell for a reference point of 40,20. Bottom alignment puts
        // the top at 20 minus the height, so a cell of 13 rows starts at row 7.
        UINT align;
        int left, top; // of the cell, for the reference point (40, 20)
    } cases[] = {
        {"left top", TA_LEFT | TA_TOP, 40, 20},          {"right", TA_RIGHT, 40 - size.cx, 20},
        {"centre", TA_CENTER, 40 - size.cx / 2, 20},     {"bottom", TA_BOTTOM, 40, 20 - size.cy},
        {"baseline", TA_BASELINE, 40, 20 - tm.tmAscent},
    };
    for (const Case& c : cases) {
        HDC d = helv_dc(100, 50, 0x00FF00);
        SetTextAlign(d, c.align);
        ExtTextOut(d, 40, 20, 0, nullptr, "Abc", 3, nullptr);
        RECT cell{static_cast<int16_t>(c.left), static_cast<int16_t>(c.top),
                  static_cast<int16_t>(c.left + size.cx), static_cast<int16_t>(c.top + size.cy)};
        // The opaque cell hides the green completely, so its place can be checked without looking
        // at glyphs. The second count shows that nothing was painted elsewhere.
        EXPECT_EQ(count_not(0x00FF00, cell), size.cx * size.cy) << c.name;
        EXPECT_EQ(count_not(0x00FF00, {0, 0, 100, 50}), size.cx * size.cy) << c.name;
    }
    HDC d = helv_dc(100, 50);
    // With this flag TextOut ignores the 0,0 it is given, starts at the current position 5,5 and
    // moves that on by the text's width. The MoveTo below is there for its return value, the
    // position before the move.
    SetTextAlign(d, TA_UPDATECP);
    MoveTo(d, 5, 5);
    TextOut(d, 0, 0, "Abc", 3);
    EXPECT_EQ(LOWORD(MoveTo(d, 0, 0)), 5 + size.cx) << "the current position advances";
}

// Every dialog's layout follows its font's figures, and every text its glyphs: neither may
// depend on what is asked of a font first. A fresh GDI for each stock font and order.
TEST(StockFontFigures, AreTheSameWhateverIsAskedFirst) {
    struct Figures {
        // Ascent and descent add up to the height, 11 + 2 = 13 and 13 + 3 = 16. The base units
        // come from base_units and not from the metrics, so they may differ from the average
        // width, as 9 and 8 do for the system figures.
        int height, ascent, descent, leading, average, widest, base_x, base_y;
        bool operator==(const Figures&) const = default;
    };
    constexpr Figures helv{13, 11, 2, 2, 6, 11, 6, 13}, system{16, 13, 3, 2, 8, 15, 9, 16};
    const struct Stock {
        const char* name;
        int index;
        Figures figures;
    } stocks[] = {
        {"OEM_FIXED_FONT", OEM_FIXED_FONT, helv},
        {"ANSI_FIXED_FONT", ANSI_FIXED_FONT, helv},
        {"ANSI_VAR_FONT", ANSI_VAR_FONT, helv},
        {"SYSTEM_FONT", SYSTEM_FONT, system},
        {"DEVICE_DEFAULT_FONT", DEVICE_DEFAULT_FONT, system},
        {"SYSTEM_FIXED_FONT", SYSTEM_FIXED_FONT, system},
    };
    // Which of the three is asked for first; the others follow in a fixed order.
    enum class First { BaseUnits, Metrics, Glyphs };
    const std::pair<First, const char*> orders[] = {
        {First::BaseUnits, "base units first"},
        {First::Metrics, "metrics first"},
        {First::Glyphs, "glyphs first"},
    };
    std::string all;
    // The counter is an int because a char could not reach the end value 0x100. The string gets
    // the 224 characters from 0x20 to 0xFF.
    for (int c = 0x20; c < 0x100; ++c)
        all += static_cast<char>(c);
    for (const Stock& stock : stocks) {
        // Kept across the three orders of one stock font: the first order sets the picture and the
        // other two must match it.
        std::vector<uint32_t> first_picture;
        for (const auto& [first, order] : orders) {
            const std::string name = std::string(stock.name) + ", " + order;
            // Made anew for each font and order, so nothing that an earlier round had worked out
            // can hide a dependence on the order. The scope stands before the GDI calls because
            // they take no Gdi argument.
            Gdi g(640, 480, 16);
            GdiScope scope(g);
            Surface surface(2000, 40, 0xFFFFFF);
            HDC dc = create_dc(surface, POINT{0, 0}, RECT{0, 0, 2000, 40});
            HFONT font = static_cast<HFONT>(GetStockObject(stock.index));
            SelectObject(dc, font);
            BaseUnits base{};
            // Base units are asked for once in each round, either here or after the metrics. With
            // the metrics first, neither of these two branches runs.
            if (first == First::BaseUnits)
                base = base_units(font);
            if (first == First::Glyphs)
                TextOut(dc, 0, 0, all.c_str(), static_cast<int>(all.size()));
            TEXTMETRIC tm{};
            ASSERT_TRUE(GetTextMetrics(dc, &tm)) << name;
            if (first != First::BaseUnits)
                base = base_units(font);
            const Figures got{
                tm.tmHeight,       tm.tmAscent,       tm.tmDescent, tm.tmInternalLeading,
                tm.tmAveCharWidth, tm.tmMaxCharWidth, base.x,       base.y};
            EXPECT_TRUE(got == stock.figures) << name;
            // In the round that starts with the glyphs the text is already there, so the surface
            // is wiped and drawn again to give each round the same starting point.
            surface.fill(0xFFFFFF);
            TextOut(dc, 0, 0, all.c_str(), static_cast<int>(all.size()));
            // A copy of all 2000 * 40 pixels, needed because the surface ends with this round
            // while the first picture is compared in later ones.
            std::vector<uint32_t> picture(surface.data(), surface.data() + 2000 * 40);
            if (first_picture.empty())
                first_picture = picture;
            EXPECT_TRUE(picture == first_picture) << name << ": the glyphs differ";
            // Takes the font under test out of the DC before the DC is released.
            SelectObject(dc, GetStockObject(SYSTEM_FONT));
            release_dc(dc);
        }
    }
}

} // namespace gdi::testing
