// Bitmaps, memory DCs, block transfers and device-independent bitmaps.
#include <cstring>
#include <string>
#include <vector>

#include "gdi/dib.h"
#include "gdi_fixture.h"

namespace gdi::testing {

// Each test draws into a DC from make_dc and reads the result back with px, picture or
// count_pixels. These take no DC, so the DC to be inspected has to be the last one that make_dc
// made. Sources come from memory_with, which paints a bitmap pixel by pixel, or from dib, which
// fills a header and colour table to go with bytes written out in the test. Expected pixels are
// 0xRRGGBB, while the calls take COLORREF with red in the low byte. A bitmap must leave its DC
// before it can be deleted.
class BitmapTest : public GdiTest {
  protected:
    // A memory DC holding a new colour bitmap painted with the given rows of colours.
    HDC memory_with(const std::vector<std::vector<COLORREF>>& rows, HBITMAP& bitmap) {
        // The screen DC is needed for its colour format: a bitmap made compatible with the fresh
        // memory DC would be monochrome. This also means that a caller must make the DC it wants
        // to inspect after this call, not before.
        HDC screen = make_dc(1, 1);
        HDC memory = CreateCompatibleDC(screen);
        // The first row sets the width, so there must be at least one row and none may be longer
        // than the first.
        bitmap = CreateCompatibleBitmap(screen, static_cast<int>(rows[0].size()),
                                        static_cast<int>(rows.size()));
        // The bitmap stays selected on return, so the caller deletes the DC first and the bitmap
        // after it.
        SelectObject(memory, bitmap);
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x)
                SetPixel(memory, static_cast<int>(x), static_cast<int>(y), rows[y][x]);
        return memory;
    }
    // A DIB header with a colour table of n entries.
    struct Dib {
        // The table must follow the header directly, because info() passes the whole struct off as
        // a BITMAPINFO. The pointer it returns is good only as long as this object lives.
        BITMAPINFOHEADER header{};
        RGBQUAD colors[256]{};
        const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
    };
    // A positive height means rows stored bottom first, and the zeroed biCompression means BI_RGB
    // unless a test changes it. The table may have at most 256 entries. An empty one leaves
    // biClrUsed at 0, which for 8 bits or fewer means a full table and above that none.
    static Dib dib(int w, int h, int bits, std::vector<COLORREF> table = {}) {
        Dib d;
        d.header.biSize = sizeof(BITMAPINFOHEADER);
        d.header.biWidth = w;
        d.header.biHeight = h;
        d.header.biPlanes = 1;
        d.header.biBitCount = static_cast<WORD>(bits);
        d.header.biClrUsed = static_cast<DWORD>(table.size());
        // RGBQUAD stores blue first, the reverse of COLORREF.
        for (size_t i = 0; i < table.size(); ++i)
            d.colors[i] = RGBQUAD{GetBValue(table[i]), GetGValue(table[i]), GetRValue(table[i]), 0};
        return d;
    }
};

TEST_F(BitmapTest, StretchingTwoByTwoIntoFourByFourMakesBlocks) {
    HBITMAP bitmap = 0;
    HDC memory =
        memory_with({{RGB(255, 0, 0), RGB(0, 255, 0)}, {RGB(0, 0, 255), RGB(0, 0, 0)}}, bitmap);
    HDC dc = make_dc(6, 6);
    // Each source pixel becomes a 2x2 block: destination columns 1 and 2 come from source column
    // 0, columns 3 and 4 from source column 1.
    EXPECT_TRUE(StretchBlt(dc, 1, 1, 4, 4, memory, 0, 0, 2, 2, SRCCOPY));
    const uint32_t expected[4][4] = {{0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00},
                                     {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00},
                                     {0x0000FF, 0x0000FF, 0x000000, 0x000000},
                                     {0x0000FF, 0x0000FF, 0x000000, 0x000000}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(px(1 + x, 1 + y), expected[y][x]) << x << "," << y;
    // No source pixel is white, so the white ones left are exactly the 20 outside the 4x4 target.
    EXPECT_EQ(count_pixels(0xFFFFFF, {0, 0, 6, 6}), 36 - 16) << "the border is untouched";
    DeleteDC(memory);
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(BitmapTest, BitBltCopiesAtOffsetsAndRasterOperationsCombine) {
    HBITMAP bitmap = 0;
    HDC memory = memory_with({{RGB(0, 0, 0), RGB(255, 255, 255)}}, bitmap);
    HDC dc = make_dc(3, 1);
    // Source and destination offsets are separate: source pixel 0, black, lands at x 1 and the
    // white one at x 2, while x 0 keeps its white.
    BitBlt(dc, 1, 0, 2, 1, memory, 0, 0, SRCCOPY);
    EXPECT_EQ(picture({0, 0, 3, 1}), ".#.\n");
    BitBlt(dc, 0, 0, 2, 1, memory, 0, 0, SRCINVERT);
    EXPECT_EQ(picture({0, 0, 3, 1}), "...\n") << "white xor black, black xor white";
    // BLACKNESS and DSTINVERT use no source, so a null source DC is accepted here.
    BitBlt(dc, 0, 0, 3, 1, 0, 0, 0, BLACKNESS);
    EXPECT_EQ(picture({0, 0, 3, 1}), "###\n");
    // Only the first two pixels are inverted, and the third shows that the width is respected.
    BitBlt(dc, 0, 0, 2, 1, 0, 0, 0, DSTINVERT);
    EXPECT_EQ(picture({0, 0, 3, 1}), "..#\n");
}

TEST_F(BitmapTest, GetObjectDescribesABitmapAndCutsToTheBuffer) {
    HDC screen = make_dc(1, 1);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 282, 144);
    BITMAP bm{};
    EXPECT_EQ(GetObject(bitmap, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 282);
    EXPECT_EQ(bm.bmHeight, 144);
    // The product is compared because 16 colours may be held as four planes of one bit or as one
    // plane of four.
    EXPECT_EQ(bm.bmPlanes * bm.bmBitsPixel, 4) << "a 16-colour screen";
    BITMAP part{};
    EXPECT_EQ(GetObject(bitmap, 14, &part), 14) << "the short form callers pass";
    EXPECT_EQ(part.bmHeight, 144);
    // With no buffer the call answers how many bytes a full description takes.
    EXPECT_EQ(GetObject(bitmap, 0, nullptr), int(sizeof(BITMAP)));
}

TEST_F(BitmapTest, AMemoryDcStartsMonochrome) {
    HDC memory = CreateCompatibleDC(0);
    // The bitmap takes its format from what the memory DC holds at this moment, so nothing else
    // may be selected before this line.
    HBITMAP mono = CreateCompatibleBitmap(memory, 4, 4);
    BITMAP bm{};
    GetObject(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1) << "compatible with the 1x1 monochrome bitmap";
    EXPECT_EQ(bm.bmPlanes, 1);
    // A monochrome source takes the destination's text colour for black, background for
    // white.
    const uint8_t rows[2][2] = {{0x40, 0}, {0x80, 0}}; // .#.. / #...
    // Rows are padded to 16 bits and the high bit is the leftmost pixel. A set bit is white: 0x40
    // sets only x 1 in the top row, so the copy shows the red text colour at x 0 and the blue
    // background at x 1.
    HBITMAP pattern = CreateBitmap(4, 2, 1, 1, rows);
    HGDIOBJ first = SelectObject(memory, pattern);
    EXPECT_NE(first, 0);
    HDC dc = make_dc(4, 2);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 0, 255));
    BitBlt(dc, 0, 0, 4, 2, memory, 0, 0, SRCCOPY);
    EXPECT_EQ(px(0, 0), 0xFF0000u);
    EXPECT_EQ(px(1, 0), 0x0000FFu);
    EXPECT_EQ(px(0, 1), 0x0000FFu);
    EXPECT_FALSE(DeleteObject(pattern)) << "selected into a DC";
    // With luminance weights of 299, 587 and 114 per thousand, red comes to about 76 and yellow to
    // about 226, one on each side of the middle at 128.
    SetPixel(memory, 3, 1, RGB(255, 0, 0));
    SetPixel(memory, 2, 1, RGB(255, 255, 0));
    EXPECT_EQ(GetPixel(memory, 3, 1), RGB(0, 0, 0)) << "a monochrome bitmap keeps dark as black";
    EXPECT_EQ(GetPixel(memory, 2, 1), RGB(255, 255, 255)) << "and light as white";
    // Putting the first bitmap back releases the pattern, and the deletion that was refused above
    // now succeeds.
    SelectObject(memory, first);
    EXPECT_TRUE(DeleteObject(pattern));
    DeleteDC(memory);
}

TEST_F(BitmapTest, EightBitBottomUpDibDrawsUprightInItsColours) {
    Dib d = dib(2, 2, 8, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)});
    // Rows are stored bottom first, each padded to four bytes.
    const uint8_t bits[8] = {2, 2, 0, 0, /* top: */ 0, 1, 0, 0};
    HDC dc = make_dc(4, 4);
    // The result counts source rows, so it is 2 although four rows are drawn.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 2, 2, bits, d.info(), DIB_RGB_COLORS, SRCCOPY),
              2);
    EXPECT_EQ(px(0, 0), 0xFF0000u);
    EXPECT_EQ(px(3, 0), 0x00FF00u);
    // The first stored row holds index 2 twice and is the bottom one, so both lower corners are
    // blue.
    EXPECT_EQ(px(0, 3), 0x0000FFu);
    EXPECT_EQ(px(3, 3), 0x0000FFu);
}

TEST_F(BitmapTest, DibFormatsDecode) {
    // Without a limited set of colours in between, a value such as 0x302010 can be compared
    // exactly.
    const ScopedDisplay display(direct_colors);
    // Every row gives two pixels. In 1 and 4 bits the left pixel sits in the high bits, so 0x10 is
    // index 1 and then 0. The 24 and 32 bit forms store blue first, so 10 20 30 reads as 0x302010.
    // The 16 bit form is little-endian with five bits a channel: 00 7C is 0x7C00, full red, and 1F
    // 00 is full blue.
    struct Case {
        const char* name;
        int bits;
        std::vector<uint8_t> data; // one row
        uint32_t first, second;
    } cases[] = {
        {"1 bit", 1, {0x80, 0, 0, 0}, 0xFFFFFF, 0x000000},
        {"4 bit", 4, {0x10, 0, 0, 0}, 0xFFFFFF, 0x000000},
        {"24 bit", 24, {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0, 0}, 0xFF0000, 0x0000FF},
        {"32 bit", 32, {0x00, 0xFF, 0x00, 0, 0x10, 0x20, 0x30, 0}, 0x00FF00, 0x302010},
        {"16 bit", 16, {0x00, 0x7C, 0x1F, 0x00, 0, 0, 0, 0}, 0xFF0000, 0x0000FF},
    };
    for (const Case& c : cases) {
        Dib d = dib(2, 1, c.bits, {RGB(0, 0, 0), RGB(255, 255, 255)});
        // Above 8 bits a pixel is its own colour, so the two entries that dib declared are taken
        // out of the header again.
        if (c.bits > 8)
            d.header.biClrUsed = 0;
        HDC dc = make_dc(2, 1);
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 1, 0, 0, 2, 1, c.data.data(), d.info(), DIB_RGB_COLORS,
                                SRCCOPY),
                  1)
            << c.name;
        EXPECT_EQ(px(0, 0), c.first) << c.name;
        EXPECT_EQ(px(1, 0), c.second) << c.name;
    }
}

TEST_F(BitmapTest, RunLengthDibDecodes) {
    Dib d = dib(4, 2, 8, {RGB(0, 0, 0), RGB(255, 255, 255)});
    // In this encoding a count followed by an index is a run. A zero count starts an escape: 0
    // ends the line, 1 ends the picture, and 3 or more announces that many literal indices.
    d.header.biCompression = BI_RLE8;
    // Bottom row: three literal whites (padded to a word) and a run of one; end of line;
    // top row: a black, three whites; end of picture.
    const uint8_t bits[] = {0, 3, 1, 1, 1, 0, 1, 1, 0, 0, 1, 0, 3, 1, 0, 1};
    // The length of compressed data does not follow from width and height, so the header has to
    // state it, here 16 bytes.
    d.header.biSizeImage = sizeof bits;
    // The grey ground shows neither as black nor as white, so a pixel that the decoder skipped
    // would not pass for a drawn one.
    HDC dc = make_dc(4, 2, 0x808080);
    StretchDIBits(dc, 0, 0, 4, 2, 0, 0, 4, 2, bits, d.info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(picture({0, 0, 4, 2}), "#...\n....\n");
}

TEST_F(BitmapTest, UnusableDibHeadersAreRefused) {
    // Each case breaks one rule and keeps the rest valid. BI_RLE8, for example, is defined only
    // for 8-bit pixels.
    struct Case {
        const char* name;
        int w, h, bits;
        DWORD compression;
    } cases[] = {
        {"no width", 0, 2, 8, BI_RGB},       {"7 bits", 2, 2, 7, BI_RGB},
        {"huge", 40000, 2, 8, BI_RGB},       {"RLE8 at 4 bits", 2, 2, 4, BI_RLE8},
        {"unknown compression", 2, 2, 8, 7},
    };
    // These 64 bytes are far too few for the 40000-pixel rows of the huge case, so it must be
    // refused on its header before any pixel is read.
    const uint8_t bits[64] = {};
    for (const Case& c : cases) {
        Dib d = dib(c.w, c.h, c.bits, {RGB(0, 0, 0)});
        d.header.biCompression = c.compression;
        HDC dc = make_dc(2, 2);
        EXPECT_EQ(
            StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 2, 2, bits, d.info(), DIB_RGB_COLORS, SRCCOPY), 0)
            << c.name;
        // A null bitmap handle is the refusal here, so nothing needs deleting.
        EXPECT_EQ(CreateDIBitmap(dc, &d.header, CBM_INIT, bits, d.info(), DIB_RGB_COLORS), 0)
            << c.name;
    }
}

// The splash library's path: a device bitmap made from a DIB, then drawn stretched.
TEST_F(BitmapTest, DeviceBitmapFromADibDrawsStretched) {
    const ScopedDisplay display(direct_colors);
    Dib d = dib(2, 1, 8, {RGB(10, 20, 30), RGB(200, 100, 50)});
    const uint8_t bits[4] = {0, 1, 0, 0};
    HDC dc = make_dc(4, 2);
    // CBM_INIT fills the new bitmap from the bits; without it the DIB would give only the size.
    HBITMAP device = CreateDIBitmap(dc, &d.header, CBM_INIT, bits, d.info(), DIB_RGB_COLORS);
    ASSERT_NE(device, 0);
    BITMAP bm{};
    GetObject(device, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 2);
    EXPECT_EQ(bm.bmHeight, 1);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, device);
    StretchBlt(dc, 0, 0, 4, 2, memory, 0, 0, 2, 1, SRCCOPY);
    // The device bitmap must be out of the DC for its deletion at the end to succeed.
    SelectObject(memory, old);
    DeleteDC(memory);
    // Columns 0 and 1 come from the first source pixel and columns 2 and 3 from the second, so
    // these two checks lie on either side of the seam.
    EXPECT_EQ(px(1, 1), 0x0A141Eu);
    EXPECT_EQ(px(2, 0), 0xC86432u);
    EXPECT_TRUE(DeleteObject(device));
}

// Pictures with many colours, in each form a DIB comes in, on each kind of display: a device
// bitmap holds, pixel for pixel, the display's nearest colour (or black and white by
// luminance in a monochrome bitmap) of what the DIB decodes to.
TEST_F(BitmapTest, DeviceBitmapsFromDibsHoldWhatTheDisplayShowsOfEachPixel) {
    constexpr int w = 24, h = 12;
    std::vector<COLORREF> table;
    // The channels run at different rates so that the entries differ widely. Entry 40, for
    // example, is RGB(40, 24, 215), its green being 280 cut to 8 bits.
    for (int i = 0; i < 256; ++i)
        table.push_back(RGB(i, (i * 7) & 0xFF, 255 - i));
    struct Form {
        const char* name;
        int bits;
        DWORD compression;
        std::vector<uint8_t> data;
    };
    std::vector<Form> forms;
    {
        Form eight{"8 bit", 8, BI_RGB, {}};
        Form four{"4 bit", 4, BI_RGB, {}};
        Form direct{"24 bit", 24, BI_RGB, {}};
        // Rows of 24 pixels take 24, 12 and 72 bytes, all multiples of four, so no padding is
        // added. Another width would need it.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                eight.data.push_back(static_cast<uint8_t>(x * 11 + y * 29));
                direct.data.insert(direct.data.end(),
                                   {static_cast<uint8_t>(x * 10), static_cast<uint8_t>(y * 20),
                                    static_cast<uint8_t>(x * y)});
            }
            // One byte holds two pixels. Multiplying by 17 repeats a value below 16 in both
            // halves, so 5 gives 0x55; larger values wrap and give two different indices, as 44
            // gives 0xEC.
            for (int x = 0; x < w / 2; ++x)
                four.data.push_back(static_cast<uint8_t>((x * 3 + y) * 17));
        }
        forms = {eight, four, direct};
        // Runs, a jump over part of the picture (left as colour 0) and the end.
        forms.push_back({"run-length 8 bit", 8, BI_RLE8, {5, 200, 0, 2, 3, 4, 7, 9, 0, 1}});
    }
    struct Display {
        const char* name;
        int colors;
    } displays[] = {
        {"2 colours", 2}, {"16 colours", 16}, {"256 colours", 256}, {"direct", direct_colors}};
    for (const Display& shown : displays) {
        // The display lasts for this pass of the loop, so every DC and bitmap that depends on it
        // is made and deleted inside.
        ScopedDisplay display(shown.colors);
        for (const Form& form : forms) {
            for (bool mono : {false, true}) {
                const std::string name =
                    std::string(shown.name) + ", " + form.name + (mono ? ", monochrome" : "");
                Dib d = dib(w, h, form.bits, form.bits > 8 ? std::vector<COLORREF>{} : table);
                d.header.biCompression = form.compression;
                d.header.biSizeImage = static_cast<DWORD>(form.data.size());
                // Four bits can address only 16 entries, but dib has declared all 256 of the
                // table.
                if (form.bits == 4)
                    d.header.biClrUsed = 16;
                Surface decoded;
                // The decoded surface is the reference: the picture's own colours before any
                // display has mapped them.
                ASSERT_TRUE(decode_dib(d.info(), form.data.data(), form.data.size(), DIB_RGB_COLORS,
                                       nullptr, decoded))
                    << name;
                HDC screen = make_dc(1, 1);
                HDC memory = CreateCompatibleDC(screen);
                // The memory DC still holds its 1x1 monochrome bitmap, so naming it here yields a
                // monochrome result. This has to happen before the new bitmap is selected into it.
                HBITMAP device = CreateDIBitmap(mono ? memory : screen, &d.header, CBM_INIT,
                                                form.data.data(), d.info(), DIB_RGB_COLORS);
                ASSERT_NE(device, 0) << name;
                HGDIOBJ old = SelectObject(memory, device);
                // Counting keeps a failure to one message for a combination instead of up to 288.
                int wrong = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const uint32_t p = decoded.pixel(x, y);
                        const uint32_t r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
                        // The weights add up to 1000, so the threshold is 128 on a scale of 255.
                        // Pure blue gives 29070, well below 128000, and turns black.
                        const uint32_t expected =
                            mono ? ((r * 299 + g * 587 + b * 114) >= 128 * 1000 ? 0xFFFFFF : 0)
                                 : display.gdi().colors().nearest(p);
                        const COLORREF got = GetPixel(memory, x, y);
                        const uint32_t held =
                            (GetRValue(got) << 16) | (GetGValue(got) << 8) | GetBValue(got);
                        wrong += held != expected;
                    }
                EXPECT_EQ(wrong, 0) << name;
                SelectObject(memory, old);
                DeleteDC(memory);
                EXPECT_TRUE(DeleteObject(device)) << name;
            }
        }
    }
}

// A plain copy at one to one shows what any raster operation that comes down to the source
// shows (the source ANDed with a white brush): in place, offset, cut by the destination's
// edges, reaching past the source's, mirrored, and within one surface.
TEST_F(BitmapTest, AOneToOneCopyShowsWhatTheSourceThroughARasterOperationShows) {
    constexpr int w = 30, h = 20;
    // This operation is brush AND source. A white brush has every bit set, so what remains is the
    // source alone.
    constexpr DWORD source_and_brush = 0x00C000CA;
    struct Geometry {
        const char* name;
        // Source and destination sizes match in magnitude in every case, so nothing is scaled. The
        // cut case starts at x -4 and ends at row 27 of 20; the one past the source would read to
        // column 38 of 30 and row 25 of 20. A negative width mirrors.
        int x, y, width, height, sx, sy, source_width, source_height;
    } geometries[] = {
        {"in place", 0, 0, w, h, 0, 0, w, h},
        {"offset", 5, 3, 12, 9, 7, 4, 12, 9},
        {"cut by the destination", -4, 12, 20, 15, 2, 1, 20, 15},
        {"past the source", 2, 2, 20, 10, 18, 15, 20, 10},
        {"mirrored", 3, 3, -10, 8, 1, 1, 10, 8},
    };
    for (int colors : {2, 16, 256, direct_colors}) {
        const ScopedDisplay display(colors);
        for (bool same_surface : {false, true}) {
            for (const Geometry& g : geometries) {
                const std::string name = std::to_string(colors) + " colours, " + g.name +
                                         (same_surface ? ", within one surface" : "");
                // Each call builds its source and destination anew, so the second operation starts
                // from the same pixels as the first and not from its result.
                auto draw = [&](DWORD rop) {
                    std::vector<std::vector<COLORREF>> rows(h, std::vector<COLORREF>(w));
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            rows[y][x] = RGB(x * 8, y * 12, (x * y * 5) & 0xFF);
                    HBITMAP bitmap = 0;
                    HDC memory = memory_with(rows, bitmap); // makes a DC of its own first
                    HDC dc = make_dc(w, h, 0x808080);
                    // The picture is first copied over the whole destination, which then serves as
                    // its own source. Areas may now overlap: in the offset case columns 7 to 16
                    // are both read and written, so a copy in the wrong order would read pixels it
                    // had already changed.
                    if (same_surface)
                        BitBlt(dc, 0, 0, w, h, memory, 0, 0, SRCCOPY);
                    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
                    StretchBlt(dc, g.x, g.y, g.width, g.height, same_surface ? dc : memory, g.sx,
                               g.sy, g.source_width, g.source_height, rop);
                    SelectObject(dc, old_brush);
                    DeleteDC(memory);
                    DeleteObject(bitmap);
                    std::vector<uint32_t> pixels;
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            pixels.push_back(px(x, y));
                    return pixels;
                };
                EXPECT_EQ(draw(SRCCOPY), draw(source_and_brush)) << name;
            }
        }
    }
}

TEST_F(BitmapTest, PackedDibIsCheckedAgainstItsSize) {
    // A 2x1 4-bit picture with a two-colour table: header, table, one padded row.
    Dib d = dib(2, 1, 4, {RGB(0, 0, 0), RGB(255, 255, 255)});
    // That is 40 bytes of header, 8 of table and 4 of pixels, 52 in all.
    std::vector<uint8_t> packed(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD) + 4);
    std::memcpy(packed.data(), &d.header, sizeof d.header);
    std::memcpy(packed.data() + sizeof d.header, d.colors, 2 * sizeof(RGBQUAD));
    packed[sizeof d.header + 8] = 0x10; // white, black
    Surface out;
    size_t offset = 0;
    std::string error;
    ASSERT_TRUE(decode_packed_dib(packed.data(), packed.size(), out, &error, &offset)) << error;
    // The offset tells where the pixels begin, after the header and both table entries, at byte
    // 48.
    EXPECT_EQ(offset, sizeof(BITMAPINFOHEADER) + 8);
    EXPECT_EQ(out.pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(out.pixel(1, 0), 0x000000u);
    // The sizes end the data at 48, 44, 20 and 0 bytes, so each stops within or just before a
    // different part.
    struct Case {
        const char* name;
        size_t size;
    } cases[] = {{"no bits", packed.size() - 4},
                 {"half a colour table", sizeof(BITMAPINFOHEADER) + 4},
                 {"half a header", 20},
                 {"nothing", 0}};
    for (const Case& c : cases) {
        // The copy has exactly the cut length, so a read past it leaves the block instead of
        // finding the old bytes.
        std::vector<uint8_t> cut(packed.begin(), packed.begin() + static_cast<long>(c.size));
        EXPECT_FALSE(decode_packed_dib(cut.data(), cut.size(), out, &error)) << c.name;
    }
    BITMAPINFOHEADER huge = d.header;
    huge.biWidth = 30000;
    huge.biHeight = 30000;
    // Run-length data may be far shorter than its picture, so a small input cannot rule out 900
    // million pixels by its length. The dimensions need a limit of their own.
    huge.biCompression = BI_RLE4;
    std::memcpy(packed.data(), &huge, sizeof huge);
    EXPECT_FALSE(decode_packed_dib(packed.data(), packed.size(), out, &error));
    // The message is compared because a refusal for some other reason, such as damaged runs, would
    // not show that the limit works.
    EXPECT_EQ(error, "bitmap too large");
}

} // namespace gdi::testing
