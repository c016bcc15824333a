// What a display of 16 and of 256 colours shows: solid colours as the nearest it has, other
// brushes dithered, bitmaps mapped to its colours, inversion by hardware index, and palettes
// realised in the entries that the twenty reserved colours leave free.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "gdi_fixture.h"

namespace gdi::testing {

namespace {

// The tests draw a known colour, read the pixel back as 0xRRGGBB and compare it with a value
// worked out here: the nearest colour by distance, the complement of a hardware index, or an entry
// of a palette. Tests named SixteenColours run on the fixture's default display, while
// PaletteDisplay asks for 256 colours. In the palette tests the order of calls matters, since a
// palette is selected, then realised, and only then drawn with. The table below is in hardware
// index order, light grey at 7 and dark grey at 8, which the inversion pairs rely on.
constexpr uint32_t vga[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

bool is_vga(uint32_t pixel) {
    return std::find(std::begin(vga), std::end(vga), pixel) != std::end(vga);
}

// The squared distance is enough, as it is only compared. From 0x102030 it is 3584 to black and
// 7680 to 0x000080, so black is the nearer.
long distance(uint32_t a, uint32_t b) {
    long d = 0;
    for (int shift : {16, 8, 0}) {
        // The channels become signed before the subtraction, since unsigned values would wrap when
        // the second is larger.
        long c = long((a >> shift) & 0xFF) - long((b >> shift) & 0xFF);
        d += c * c;
    }
    return d;
}

std::string hex(uint32_t pixel) {
    // Six digits and the terminator fit as long as the pixel has no more than 24 bits.
    char text[8];
    std::snprintf(text, sizeof text, "%06X", pixel);
    return text;
}

// A 24-bit DIB of one row.
struct Row24 {
    BITMAPINFOHEADER header{};
    std::vector<uint8_t> bits;
    explicit Row24(const std::vector<uint32_t>& pixels) {
        // The values go by position: size, width, height, planes and bits a pixel, then BI_RGB and
        // zeros. With a height of 1 the row order plays no part.
        header = {sizeof(BITMAPINFOHEADER),
                  static_cast<int32_t>(pixels.size()),
                  1,
                  1,
                  24,
                  BI_RGB,
                  0,
                  0,
                  0,
                  0,
                  0};
        for (uint32_t p : pixels) {
            // The low byte of 0xRRGGBB is blue, and a 24-bit DIB stores blue first.
            bits.push_back(static_cast<uint8_t>(p));
            bits.push_back(static_cast<uint8_t>(p >> 8));
            bits.push_back(static_cast<uint8_t>(p >> 16));
        }
        // A DIB row ends on a multiple of four bytes: three pixels take 9 bytes and are padded to
        // 12, eight take 24 and stay so.
        bits.resize((bits.size() + 3) / 4 * 4);
    }
    // No colour table follows the header. None is needed, because 24-bit pixels carry their own
    // colour.
    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(&header); }
};

} // namespace

using SixteenColours = GdiTest;

TEST_F(SixteenColours, SolidColoursAreTheNearestOfTheSixteen) {
    HDC dc = make_dc(1, 1);
    const uint32_t samples[] = {0xC80000, 0x102030, 0xA0A0A0, 0x7F7F7F, 0xF0E0D0,
                                0x00C000, 0x4080FF, 0x123456, 0xFFFF80};
    // The sixteen colours themselves are tried too, and each must come back unchanged at distance
    // 0.
    std::vector<uint32_t> tried(std::begin(vga), std::end(vga));
    tried.insert(tried.end(), std::begin(samples), std::end(samples));
    for (uint32_t rgb : tried) {
        const COLORREF color = Gdi::to_colorref(rgb);
        uint32_t nearest = vga[0];
        // The strict comparison keeps the lower index when two colours are equally near.
        for (uint32_t c : vga)
            if (distance(c, rgb) < distance(nearest, rgb))
                nearest = c;
        SetPixel(dc, 0, 0, color);
        EXPECT_EQ(px(0, 0), nearest) << hex(rgb) << " as a pixel";
        HPEN pen = CreatePen(PS_SOLID, 1, color);
        SelectObject(dc, pen);
        // LineTo leaves out its end point, so this line covers just the pixel at 0, 0.
        MoveTo(dc, 0, 0);
        LineTo(dc, 1, 0);
        // A stock pen takes the place of the new one, which may not be deleted while the DC still
        // holds it.
        SelectObject(dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
        EXPECT_EQ(px(0, 0), nearest) << hex(rgb) << " as a pen";
        EXPECT_EQ(GetNearestColor(dc, color), Gdi::to_colorref(nearest)) << hex(rgb);
    }
}

// A brush of a colour the VGA lacks is an 8x8 pattern of its colours whose average is the
// brush's colour, as near as 64 cells allow; the VGA's own colours stay solid.
TEST_F(SixteenColours, OtherBrushesAreDitheredInAnEightByEightPattern) {
    struct Case {
        const char* name;
        COLORREF color;
    } cases[] = {
        {"dark grey", RGB(64, 64, 64)},         {"pale grey", RGB(224, 224, 224)},
        {"orange", RGB(255, 128, 0)},           {"sky blue", RGB(166, 202, 240)},
        {"olive green", RGB(100, 120, 40)},     {"pink", RGB(255, 180, 200)},
        {"the splash's navy", RGB(20, 30, 90)},
    };
    for (const Case& c : cases) {
        // The area is three patterns wide and high, so the repetition can be checked as well as
        // the first 8x8 cells.
        HDC dc = make_dc(24, 24);
        HBRUSH brush = CreateSolidBrush(c.color);
        RECT r{0, 0, 24, 24};
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        // The set shows which colours were mixed, and the sums show whether they are mixed in the
        // right proportion.
        std::set<uint32_t> colours;
        long sum[3] = {};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const uint32_t p = px(x, y);
                colours.insert(p);
                sum[0] += (p >> 16) & 0xFF;
                sum[1] += (p >> 8) & 0xFF;
                sum[2] += p & 0xFF;
            }
        for (uint32_t p : colours)
            EXPECT_TRUE(is_vga(p)) << c.name << ": " << hex(p);
        // None of the cases is a VGA colour, so a single colour here would mean that the brush was
        // mapped to its nearest instead of mixed.
        EXPECT_GE(colours.size(), 2u) << c.name << " is dithered";
        const int want[3] = {GetRValue(c.color), GetGValue(c.color), GetBValue(c.color)};
        // One cell changed from 0 to 255 moves a channel's average by about 4, so the tolerance of
        // 12 is worth about three cells. Dark grey can be met exactly: 32 black cells and 32 of
        // value 128 average 64.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(sum[i] / 64.0, want[i], 12.0) << c.name << ", channel " << i;
        bool repeats = true;
        // Every pixel is compared with its counterpart in the top left pattern, so x 17 is held
        // against x 1.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                repeats = repeats && px(x, y) == px(x % 8, y % 8);
        EXPECT_TRUE(repeats) << c.name << ": the pattern repeats every 8 pixels";
    }
    // This is the converse: a colour that the display has must fill all 64 cells by itself.
    for (uint32_t rgb : vga) {
        HDC dc = make_dc(8, 8);
        HBRUSH brush = CreateSolidBrush(Gdi::to_colorref(rgb));
        RECT r{0, 0, 8, 8};
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        EXPECT_EQ(count_pixels(rgb, r), 64) << hex(rgb) << " is solid";
    }
}

TEST_F(SixteenColours, BitmapsTakeTheNearestColourOfEachPixel) {
    const std::vector<uint32_t> pixels = {0x123456, 0xC0C0C0, 0xD0B060, 0x202080,
                                          0xF8F8F8, 0x00A0A0, 0x906030, 0x6B8E23};
    Row24 dib(pixels);
    HDC dc = make_dc(8, 1);
    // The copy is one to one, so destination column i shows pixel i and the loop can compare them
    // directly.
    StretchDIBits(dc, 0, 0, 8, 1, 0, 0, 8, 1, dib.bits.data(), dib.info(), DIB_RGB_COLORS, SRCCOPY);
    for (size_t i = 0; i < pixels.size(); ++i) {
        uint32_t nearest = vga[0];
        for (uint32_t c : vga)
            if (distance(c, pixels[i]) < distance(nearest, pixels[i]))
                nearest = c;
        EXPECT_EQ(px(static_cast<int>(i), 0), nearest) << hex(pixels[i]);
    }
    // The same through a device bitmap, as the splash is drawn.
    HDC screen = make_dc(8, 1);
    // From here on px reads the second DC, which was made last.
    HBITMAP bitmap =
        CreateDIBitmap(screen, &dib.header, CBM_INIT, dib.bits.data(), dib.info(), DIB_RGB_COLORS);
    HDC memory = CreateCompatibleDC(screen);
    SelectObject(memory, bitmap);
    BitBlt(screen, 0, 0, 8, 1, memory, 0, 0, SRCCOPY);
    // This pass asks only that no colour from outside the sixteen gets through the device bitmap;
    // the exact nearest colour was checked above.
    for (int x = 0; x < 8; ++x)
        EXPECT_TRUE(is_vga(px(x, 0))) << x << ": " << hex(px(x, 0));
    // Deleting the DC first releases the bitmap that is still selected in it.
    DeleteDC(memory);
    DeleteObject(bitmap);
}

// Inverting flips the hardware index: the VGA's light grey (7) becomes dark grey (8), not
// the RGB complement that it has no colour for.
TEST_F(SixteenColours, InvertingFlipsTheHardwareIndex) {
    // Index i becomes 15 - i. Navy, for instance, is 4 and turns into 11, which is yellow, and
    // dark red is 1 and turns into 14, cyan.
    struct Case {
        uint32_t under, inverted;
    } cases[] = {
        {0xC0C0C0, 0x808080}, {0x808080, 0xC0C0C0}, {0x000000, 0xFFFFFF}, {0xFFFFFF, 0x000000},
        {0x000080, 0xFFFF00}, {0x800000, 0x00FFFF}, {0x008080, 0xFF0000},
    };
    for (const Case& c : cases) {
        HDC dc = make_dc(6, 4, c.under);
        RECT all{0, 0, 6, 4};
        InvertRect(dc, &all);
        EXPECT_EQ(count_pixels(c.inverted, all), 24) << hex(c.under) << " by InvertRect";
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        PatBlt(dc, 0, 0, 6, 4, DSTINVERT);
        EXPECT_EQ(count_pixels(0xFFFFFF, all), 24) << "DSTINVERT";
        // The focus rectangle needs a fresh ground, since the first DC has been filled with black
        // and inverted by now.
        HDC focus = make_dc(6, 4, c.under);
        DrawFocusRect(focus, &all);
        // The border of a 6x4 rectangle has 16 pixels, and every second one is inverted. That
        // gives 8 dots and leaves 16 of the 24 pixels alone.
        EXPECT_EQ(count_pixels(c.inverted, all), 8) << hex(c.under) << ": the focus dots";
        EXPECT_EQ(count_pixels(c.under, all), 16) << hex(c.under);
        // Inverting the same dots a second time restores them, which lets a program remove the
        // rectangle without saving what lay under it.
        DrawFocusRect(focus, &all);
        EXPECT_EQ(count_pixels(c.under, all), 24) << hex(c.under) << ": drawn twice, gone";
    }
}

TEST_F(SixteenColours, RasterOperationsWorkOnHardwareIndices) {
    HDC dc = make_dc(2, 1, 0xC0C0C0);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 128));
    SelectObject(dc, blue);
    PatBlt(dc, 0, 0, 1, 1, PATINVERT); // index 7 ^ 4 = 3
    // Index 3 is 0x808000. Combining the RGB values instead would give 0xC0C040, which this
    // display does not have.
    EXPECT_EQ(px(0, 0), 0x808000u);
    EXPECT_EQ(px(1, 0), 0xC0C0C0u) << "outside";
    // The brush has to leave the DC before it can be deleted.
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(blue);
}

// Runs its tests on a 256-colour display and converts between 0xRRGGBB lists and the palette
// structures, so that the tests can compare plain numbers.
class PaletteDisplay : public GdiTest {
  protected:
    PaletteDisplay() : GdiTest(256) {}

    // LOGPALETTE ends in an array declared with one entry, so the block is sized for the header
    // and all the colours that follow. It is freed on return, and the caller owns the palette
    // handle and has to delete it.
    HPALETTE make_palette(const std::vector<uint32_t>& colours, BYTE flags = 0) {
        std::vector<uint8_t> storage(sizeof(LOGPALETTE) + colours.size() * sizeof(PALETTEENTRY));
        auto* log = reinterpret_cast<LOGPALETTE*>(storage.data());
        // This is the version number that the Windows API requires in every logical palette.
        log->palVersion = 0x300;
        log->palNumEntries = static_cast<WORD>(colours.size());
        for (size_t i = 0; i < colours.size(); ++i)
            log->palPalEntry[i] = {static_cast<BYTE>(colours[i] >> 16),
                                   static_cast<BYTE>(colours[i] >> 8),
                                   static_cast<BYTE>(colours[i]), flags};
        return CreatePalette(log);
    }
    // Reads the hardware entries as they stand at the moment of the call, so a list taken before a
    // palette is realised does not show its colours.
    std::vector<uint32_t> system_palette(HDC dc) {
        PALETTEENTRY entries[256]{};
        EXPECT_EQ(GetSystemPaletteEntries(dc, 0, 256, entries), 256u);
        std::vector<uint32_t> out;
        for (const PALETTEENTRY& e : entries)
            out.push_back((uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue);
        return out;
    }
};

TEST_F(PaletteDisplay, TheTwentyReservedColoursHoldBothEndsOfTheHardwarePalette) {
    HDC dc = make_dc(1, 1);
    EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), 256);
    EXPECT_EQ(GetDeviceCaps(dc, NUMRESERVED), 20);
    EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
    const std::vector<uint32_t> hardware = system_palette(dc);
    PALETTEENTRY reserved[20]{};
    ASSERT_EQ(
        GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, 20, reserved),
        20u);
    for (int i = 0; i < 20; ++i) {
        // The first ten reserved colours sit at 0 to 9 and the last ten at 246 to 255: i 10 gives
        // 246 and i 19 gives 255. The 236 entries between them are free.
        const int at = i < 10 ? i : 236 + i;
        const uint32_t rgb = (uint32_t{reserved[i].peRed} << 16) |
                             (uint32_t{reserved[i].peGreen} << 8) | reserved[i].peBlue;
        EXPECT_EQ(hardware[static_cast<size_t>(at)], rgb) << "entry " << at;
    }
    // The new display takes over from here, so the DC made below belongs to it and has no palette
    // entries to report.
    const ScopedDisplay vga_display(16);
    PALETTEENTRY none[4]{};
    EXPECT_EQ(GetSystemPaletteEntries(make_dc(1, 1), 0, 4, none), 0u) << "no palette on a VGA";
}

// A realised palette's colours go into the free entries and are then drawn exactly, as
// palette colours and in bitmaps; plain RGB pens and text keep to the reserved colours.
TEST_F(PaletteDisplay, ARealisedPaletteIsShownInTheFreeEntries) {
    const std::vector<uint32_t> colours = {0x102030, 0xC0C0C0, 0xD0B060, 0x203F80, 0xFFFFFF};
    HPALETTE palette = make_palette(colours);
    HDC dc = make_dc(6, 2);
    // FALSE selects the palette for the foreground. Selecting alone does not change the hardware;
    // the next call does.
    SelectPalette(dc, palette, FALSE);
    EXPECT_EQ(RealizePalette(dc), 3u) << "light grey and white are reserved colours already";
    EXPECT_EQ(RealizePalette(dc), 0u) << "realised again, nothing changes";
    std::vector<uint32_t> hardware = system_palette(dc);
    for (uint32_t c : {0x102030u, 0xD0B060u, 0x203F80u}) {
        // A colour that is absent yields position 256, which the upper bound then catches.
        auto at = std::find(hardware.begin(), hardware.end(), c) - hardware.begin();
        EXPECT_GE(at, 10) << hex(c);
        EXPECT_LE(at, 245) << hex(c);
    }
    for (size_t i = 0; i < colours.size(); ++i) {
        // The index counts within the logical palette, not the hardware one: entry 1 is light grey
        // here, wherever the hardware holds it.
        HBRUSH brush = CreateSolidBrush(PALETTEINDEX(static_cast<WORD>(i)));
        RECT r{static_cast<int16_t>(i), 0, static_cast<int16_t>(i + 1), 1};
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        EXPECT_EQ(px(static_cast<int>(i), 0), colours[i]) << "entry " << i;
    }
    SetPixel(dc, 0, 1, PALETTERGB(0xD0, 0xB0, 0x61));
    EXPECT_EQ(px(0, 1), 0xD0B060u) << "a palette RGB takes the nearest entry";
    SetPixel(dc, 1, 1, RGB(0xD0, 0xB0, 0x60));
    // Of the reserved colours 0xA0A0A4 is nearest, at a squared distance of 7184, against 9728 for
    // light grey. The exact colour is in the hardware, but a plain RGB value is not matched
    // against it.
    EXPECT_EQ(px(1, 1), 0xA0A0A4u) << "a plain RGB pixel keeps to the reserved colours";
    Row24 dib({0x102030, 0xD0B060, 0x203F80});
    StretchDIBits(dc, 2, 1, 3, 1, 0, 0, 3, 1, dib.bits.data(), dib.info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(px(2, 1), 0x102030u) << "bitmaps take the realised colours";
    EXPECT_EQ(px(3, 1), 0xD0B060u);
    EXPECT_EQ(px(4, 1), 0x203F80u);
    // The default palette goes back into the DC so that the test's own is no longer selected when
    // it is deleted.
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(palette);
}

TEST_F(PaletteDisplay, TheForegroundPaletteTakesTheEntriesAndABackgroundOneWhatIsLeft) {
    HDC dc = make_dc(2, 1);
    std::vector<uint32_t> many;
    // All 300 colours differ: red repeats after 200 steps, but by then green has moved on by 100.
    // None is a reserved colour, since none of those has 0x33 as its blue.
    for (uint32_t i = 0; i < 300; ++i)
        many.push_back(0x010000 * (i % 200 + 20) + 0x000100 * (i / 2 % 250) + 0x33);
    HPALETTE big = make_palette(many);
    SelectPalette(dc, big, FALSE);
    // The result counts the entries that changed. 256 less the 20 reserved leaves 236, so 64 of
    // the 300 colours get no entry of their own.
    EXPECT_EQ(RealizePalette(dc), 236u) << "only the free entries";
    HPALETTE small = make_palette({0x0A0B0C});
    // TRUE asks for the background, where a palette may use free entries but not displace those of
    // the foreground palette.
    SelectPalette(dc, small, TRUE);
    EXPECT_EQ(RealizePalette(dc), 0u) << "in the background: nothing is left for it";
    SetPixel(dc, 0, 0, PALETTEINDEX(0));
    EXPECT_NE(px(0, 0), 0x0A0B0Cu) << "its colour maps to the nearest held";
    // Only the flag differs from the earlier selection, so the changed result comes from the
    // priority and not from the colours.
    SelectPalette(dc, small, FALSE);
    EXPECT_EQ(RealizePalette(dc), 1u) << "in the foreground it takes the entries back";
    SetPixel(dc, 0, 0, PALETTEINDEX(0));
    EXPECT_EQ(px(0, 0), 0x0A0B0Cu);
    const std::vector<uint32_t> hardware = system_palette(dc);
    // Both ends are checked because a palette that had overwritten reserved entries would have
    // damaged black or white.
    EXPECT_EQ(hardware[0], 0x000000u) << "the reserved colours stay";
    EXPECT_EQ(hardware[255], 0xFFFFFFu);
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(big);
    DeleteObject(small);
}

TEST_F(PaletteDisplay, InvertingFlipsTheHardwareIndex) {
    // With 256 entries index i becomes 255 - i, so a low reserved colour meets one from the high
    // end. 0xC0DCC0 is 8 and turns into 247, which is 0xA0A0A4, and light grey at 7 turns into
    // dark grey at 248.
    struct Case {
        uint32_t under, inverted;
    } cases[] = {
        {0xC0C0C0, 0x808080}, {0x000000, 0xFFFFFF}, {0x000080, 0xFFFF00},
        {0xC0DCC0, 0xA0A0A4}, {0xA6CAF0, 0xFFFBF0},
    };
    for (const Case& c : cases) {
        HDC dc = make_dc(4, 4, c.under);
        RECT all{0, 0, 4, 4};
        InvertRect(dc, &all);
        EXPECT_EQ(count_pixels(c.inverted, all), 16) << hex(c.under);
    }
}

TEST_F(PaletteDisplay, PlainBrushesAreDitheredFromTheReservedColours) {
    // These are the twenty colours from both ends of the hardware palette. No palette is realised
    // in this test, and a plain RGB brush may mix only these.
    const std::set<uint32_t> reserved = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                         0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0,
                                         0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                         0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    HDC dc = make_dc(8, 8);
    HBRUSH brush = CreateSolidBrush(RGB(255, 128, 0));
    RECT r{0, 0, 8, 8};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    std::set<uint32_t> shown;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            shown.insert(px(x, y));
    // Orange is not among the twenty, so at least two of them are needed to form it.
    EXPECT_GE(shown.size(), 2u);
    for (uint32_t p : shown)
        EXPECT_TRUE(reserved.count(p)) << hex(p);
}

} // namespace gdi::testing
