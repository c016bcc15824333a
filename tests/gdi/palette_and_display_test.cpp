// Palettes, device capabilities, system colours and the two-colour display.
#include <cstring>

#include "gdi/style_painter.h"
#include "gdi_fixture.h"

namespace gdi::testing {

using PaletteTest = GdiTest;

TEST_F(PaletteTest, PaletteEntriesRoundTripAndIndexColoursUseTheSelectedPalette) {
    // A palette device, where a realised palette's colours are shown exactly.
    const ScopedDisplay display(256);
    // LOGPALETTE already holds one entry, so room for two more makes three. The alignment is
    // needed because the bytes are used as a LOGPALETTE.
    alignas(LOGPALETTE) uint8_t storage[sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY)] = {};
    auto* log = reinterpret_cast<LOGPALETTE*>(storage);
    log->palVersion = 0x300;
    log->palNumEntries = 3;
    log->palPalEntry[0] = {10, 20, 30, 0};
    log->palPalEntry[1] = {200, 0, 0, 0};
    log->palPalEntry[2] = {0, 0, 250, 0};
    HPALETTE palette = CreatePalette(log);
    ASSERT_NE(palette, 0);
    PALETTEENTRY back[3]{};
    EXPECT_EQ(GetPaletteEntries(palette, 0, 3, back), 3);
    EXPECT_EQ(back[2].peBlue, 250);
    // Five entries are asked for from index 2, but only the last of the three is left.
    EXPECT_EQ(GetPaletteEntries(palette, 2, 5, back), 1) << "cut at the end";
    WORD count = 0;
    // For a palette, GetObject gives the number of entries as one WORD, hence 2 bytes.
    EXPECT_EQ(GetObject(palette, sizeof count, &count), 2);
    EXPECT_EQ(count, 3);
    // Entry 1, (200, 0, 0), is 10 away in each channel, while the others differ by far more in
    // red.
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(190, 10, 10)), 1);

    HDC dc = make_dc(2, 1);
    HPALETTE previous = SelectPalette(dc, palette, FALSE);
    EXPECT_EQ(previous, GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(RealizePalette(dc), 3);
    // The brush keeps the index and not a colour. The same brush therefore paints 0xC80000, red
    // 200, under this palette and another colour once the old palette is back.
    HBRUSH brush = CreateSolidBrush(PALETTEINDEX(1));
    RECT r{0, 0, 1, 1};
    FillRect(dc, &r, brush);
    EXPECT_EQ(px(0, 0), 0xC80000u);
    EXPECT_FALSE(DeleteObject(palette)) << "selected";
    // The palette has to leave the DC before it can be deleted, as the refused deletion above
    // shows.
    SelectPalette(dc, previous, FALSE);
    EXPECT_TRUE(DeleteObject(palette));
    FillRect(dc, &r, brush);
    EXPECT_EQ(px(0, 0), 0x800000u) << "entry 1 of the default palette is dark red";
}

TEST_F(PaletteTest, DibWithPaletteIndicesTakesTheDcPalette) {
    // With direct colours the small values of the palette below reach the surface unchanged.
    const ScopedDisplay display(direct_colors);
    alignas(LOGPALETTE) uint8_t storage[sizeof(LOGPALETTE) + sizeof(PALETTEENTRY)] = {};
    auto* log = reinterpret_cast<LOGPALETTE*>(storage);
    log->palVersion = 0x300;
    log->palNumEntries = 2;
    log->palPalEntry[0] = {1, 2, 3, 0};
    log->palPalEntry[1] = {4, 5, 6, 0};
    HPALETTE palette = CreatePalette(log);
    HDC dc = make_dc(2, 1);
    SelectPalette(dc, palette, FALSE);
    // With DIB_PAL_COLORS the table after the header holds WORD indices into the DC's palette
    // instead of RGBQUADs.
    struct {
        BITMAPINFOHEADER header;
        WORD indices[2];
    } info{};
    info.header = {sizeof(BITMAPINFOHEADER), 2, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
    // The indices are crossed on purpose, so a table that was skipped would show. The first pixel
    // is 0, indices[0] is 1, and palette entry 1 is (4, 5, 6), which gives 0x040506.
    info.indices[0] = 1;
    info.indices[1] = 0;
    // Two pixels of one byte each, padded to the 4 bytes that a DIB row is rounded up to.
    const uint8_t bits[4] = {0, 1, 0, 0};
    StretchDIBits(dc, 0, 0, 2, 1, 0, 0, 2, 1, bits, reinterpret_cast<BITMAPINFO*>(&info),
                  DIB_PAL_COLORS, SRCCOPY);
    EXPECT_EQ(px(0, 0), 0x040506u);
    EXPECT_EQ(px(1, 0), 0x010203u);
}

TEST_F(PaletteTest, DeviceCapabilitiesOfTheScreen) {
    HDC dc = create_screen_dc();
    // The 16 colours are reported as 4 planes of 1 bit, as 2 to the power of 4 is 16.
    struct Case {
        int index;
        int expected;
    } cases[] = {{NUMCOLORS, 16},  {HORZRES, 640}, {VERTRES, 480}, {LOGPIXELSX, 96},
                 {LOGPIXELSY, 96}, {PLANES, 4},    {BITSPIXEL, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(GetDeviceCaps(dc, c.index), c.expected) << "index " << c.index;
    EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHBLT);
    EXPECT_EQ(GetDeviceCaps(0x7777, NUMCOLORS), 0) << "unknown DC";
    release_dc(dc);
}

TEST_F(PaletteTest, CreateDcGivesTheScreenForTheDisplayDriverOnly) {
    struct Case {
        const char* driver;
        bool made;
    } cases[] = {{"DISPLAY", true}, {"display", true}, {"PSCRIPT", false}, {nullptr, false}};
    // The driver name is matched without regard to case, and a null name gives no DC.
    for (const Case& c : cases) {
        // A null char pointer must not be streamed into a message, so it gets a printable name.
        const char* name = c.driver ? c.driver : "(null)";
        HDC dc = CreateDC(c.driver, nullptr, nullptr, nullptr);
        EXPECT_EQ(dc != 0, c.made) << name;
        if (!dc)
            continue;
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 640) << name;
        SetPixel(dc, 3, 4, RGB(255, 0, 0));
        EXPECT_EQ(m_gdi.screen().pixel(3, 4), 0xFF0000u) << name << " draws on the screen";
        // Clears the pixel again, so that the next accepted name has to draw it itself.
        m_gdi.screen().set_pixel(3, 4, 0);
        EXPECT_TRUE(DeleteDC(dc)) << name;
        // The second call must fail, because the first already gave up the handle.
        EXPECT_FALSE(DeleteDC(dc)) << name << ": released";
    }
}

TEST(CreateDcWithoutGdi, GivesNothing) {
    EXPECT_EQ(CreateDC("DISPLAY", nullptr, nullptr, nullptr), 0);
}

TEST_F(PaletteTest, SystemColoursOfAFreshInstallation) {
    struct Case {
        int index;
        COLORREF expected;
    } cases[] = {
        {COLOR_WINDOW, RGB(255, 255, 255)},       {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
        {COLOR_BTNFACE, RGB(192, 192, 192)},      {COLOR_BTNSHADOW, RGB(128, 128, 128)},
        {COLOR_ACTIVECAPTION, RGB(0, 0, 128)},    {COLOR_CAPTIONTEXT, RGB(255, 255, 255)},
        {COLOR_APPWORKSPACE, RGB(255, 255, 255)}, {COLOR_HIGHLIGHT, RGB(0, 0, 128)},
        {COLOR_GRAYTEXT, RGB(128, 128, 128)},     {COLOR_WINDOWFRAME, RGB(0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSysColor(c.index), c.expected) << "colour " << c.index;
    int index = COLOR_WINDOW;
    COLORREF yellow = RGB(255, 255, 0);
    // The function takes parallel arrays of indices and colours. Here each is a single variable,
    // so the count is 1.
    SetSysColors(1, &index, &yellow);
    HDC dc = make_dc(1, 1);
    RECT r{0, 0, 1, 1};
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    // A COLORREF has red in its low byte and a surface pixel has it in the high one, so RGB(255,
    // 255, 0) reads back as 0xFFFF00.
    EXPECT_EQ(px(0, 0), 0xFFFF00u) << "the system brush follows its colour";
}

class MonochromeTest : public GdiTest {
  protected:
    // Replaces the fixture's default of 16 colours for every test of this class.
    MonochromeTest() : GdiTest(2) {}
};

TEST_F(MonochromeTest, ColoursBecomeBlackOrWhite) {
    HDC dc = make_dc(1, 1);
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), 2);
    // The product is checked, since one bit for each pixel is what two colours need.
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES), 1);
    struct Case {
        const char* name;
        COLORREF color;
        // Pure red ends up black and yellow white, so a colour is not shown white merely because
        // one channel is full.
        uint32_t shown;
    } cases[] = {
        {"blue", RGB(0, 0, 255), 0x000000},     {"dark blue", RGB(0, 0, 128), 0x000000},
        {"red", RGB(255, 0, 0), 0x000000},      {"light grey", RGB(192, 192, 192), 0xFFFFFF},
        {"yellow", RGB(255, 255, 0), 0xFFFFFF}, {"white", RGB(255, 255, 255), 0xFFFFFF},
    };
    RECT r{0, 0, 1, 1};
    for (const Case& c : cases) {
        HBRUSH brush = CreateSolidBrush(c.color);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        EXPECT_EQ(px(0, 0), c.shown) << c.name;
        // The same colour goes through SetPixel as well, so that brushes and single pixels agree.
        SetPixel(dc, 0, 0, c.color);
        EXPECT_EQ(px(0, 0), c.shown) << c.name << " (pixel)";
    }
}

TEST_F(MonochromeTest, TextAndBitmapsAreMappedToo) {
    HDC dc = make_dc(30, 15);
    SetTextColor(dc, RGB(0, 0, 255));
    SetBkColor(dc, RGB(255, 255, 255));
    RECT r{0, 0, 30, 15};
    ExtTextOut(dc, 0, 0, ETO_OPAQUE, &r, "42%", 3, nullptr);
    EXPECT_GT(count_pixels(0x000000, r), 0);
    // Black and white together make up all 450 pixels, so no blue or in-between shade got through.
    EXPECT_EQ(count_pixels(0x000000, r) + count_pixels(0xFFFFFF, r), 30 * 15);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[1];
    } info{{sizeof(BITMAPINFOHEADER), 1, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, {}};
    const uint8_t bits[4] = {0xFF, 0x00, 0x00, 0}; // blue
    StretchDIBits(dc, 0, 0, 1, 1, 0, 0, 1, 1, bits, reinterpret_cast<BITMAPINFO*>(&info),
                  DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(px(0, 0), 0x000000u);
}

TEST_F(MonochromeTest, SchemeHasNoGreysAndDisabledTextIsDotted) {
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_GRAYTEXT), 0u) << "no solid grey";
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(255, 255, 255));
    // The text area lies well inside the button, which keeps the black border out of both counts.
    RECT r{0, 0, 60, 24}, text{10, 5, 50, 19};
    HDC dc = make_dc(60, 24);
    SelectObject(dc, create_point_font("Helv", 8, false));
    draw_push_button(dc, r, "Next", ButtonLook::Normal);
    int enabled = count_pixels(0x000000, text);
    draw_push_button(dc, r, "Next", ButtonLook::Disabled);
    int disabled = count_pixels(0x000000, text);
    EXPECT_GT(disabled, 0);
    // Dotted text loses part of its pixels: if the enabled label had 100 black ones, the disabled
    // one may have 74 at most.
    EXPECT_LT(disabled, enabled * 3 / 4);
}

} // namespace gdi::testing
