// The bitmap library on a machine: good pictures of every depth and header form come out
// pixel for pixel, stretched drawing scales, and hostile files are refused without a bad read.
#include "bmp_builder.h"

#include "dibapi/packed_dib.h"
#include "gdi/gdi.h"
#include "gdi/surface.h"
#include "support/machine_fixture.h"
#include "win16/dibapi.h"
#include "win16/kernel.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace dibapi_test {
namespace {

// Sets up a machine with a display, and gives the tests a file to load, a surface to draw on and a
// count of heap blocks. The display's depth is a member, so a derived fixture can change it before
// SetUp runs.
class DibapiTest : public test_support::MachineFixture {
  protected:
    void SetUp() override {
        MachineFixture::SetUp();
        // Created here and not in a constructor, because by now a derived constructor has had its
        // chance to set m_display_colors.
        m_gdi = std::make_unique<gdi::Gdi>(640, 480, m_display_colors);
        m_gdi_scope = std::make_unique<gdi::GdiScope>(*m_gdi);
    }

    void TearDown() override {
        // Reverse order of creation: the scope refers to the Gdi object and has to go before it,
        // and both go before the machine.
        m_gdi_scope.reset();
        m_gdi.reset();
        MachineFixture::TearDown();
    }

    // Puts the bytes at C:\PIC.BMP and answers that path.
    const char* put_picture(const std::string& bytes) {
        // Each call uses the same name, so a test loads one picture before it puts the next.
        put("C/PIC.BMP", bytes);
        return "C:\\PIC.BMP";
    }

    // Fills the surface with a marker colour, so pixels that drawing never touched can be told
    // apart. All device contexts made here share the one surface; release one before asking for
    // the next, which resizes it.
    HDC make_dc(int w, int h) {
        m_surface.resize(w, h, 0x123456);
        return gdi::create_dc(m_surface, POINT{0, 0},
                              RECT{0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)});
    }

    // Compared before and after a call, this shows whether a DIB's memory was given back.
    size_t blocks() { return m_kernel->global_heap().block_count(); }

    // A direct-colour display shows each picture's own colours, whatever its format.
    int m_display_colors = 1 << 24;
    std::unique_ptr<gdi::Gdi> m_gdi;
    std::unique_ptr<gdi::GdiScope> m_gdi_scope;
    gdi::Surface m_surface;
};

struct GoodCase {
    const char* name;
    BmpShape shape;
};

// The values are form, depth, width, height, then top-down, colours used and gap where they are
// not the default. Many widths leave a byte or a row unfinished: 13 pixels of 1 bit need two
// bytes, which are padded to four.
const GoodCase good_cases[] = {
    {"1-bit", {HeaderForm::Info, 1, 13, 3}},
    {"4-bit", {HeaderForm::Info, 4, 5, 4}},
    {"8-bit", {HeaderForm::Info, 8, 7, 5}},
    {"24-bit", {HeaderForm::Info, 24, 5, 3}},
    {"1-bit core header", {HeaderForm::Core, 1, 9, 2}},
    {"4-bit core header", {HeaderForm::Core, 4, 3, 3}},
    {"8-bit core header", {HeaderForm::Core, 8, 6, 2}},
    {"24-bit core header", {HeaderForm::Core, 24, 2, 4}},
    {"8-bit top-down", {HeaderForm::Info, 8, 6, 4, true}},
    {"24-bit top-down", {HeaderForm::Info, 24, 3, 5, true}},
    {"4-bit with 3 colours used", {HeaderForm::Info, 4, 6, 2, false, 3}},
    {"8-bit with a gap before the pixels", {HeaderForm::Info, 8, 4, 2, false, 0, 10}},
    {"4-bit with the long header", {HeaderForm::V5, 4, 7, 3}},
    {"one pixel", {HeaderForm::Info, 24, 1, 1}},
};

TEST_F(DibapiTest, GoodPicturesComeOutPixelForPixel) {
    for (const GoodCase& c : good_cases) {
        SCOPED_TRACE(c.name);
        // Taken before loading and compared once the DIB is freed. The palette and the bitmap
        // still exist at that point, so the check also demands that they hold no global blocks.
        const size_t before = blocks();
        HGLOBAL dib = DibLoadFile(put_picture(build_bmp(c.shape)));
        ASSERT_NE(dib, 0);
        // Gives 0 for a 24-bit picture, which has no table; the calls below have to accept that as
        // "no palette".
        HPALETTE palette = DibCreatePalette(dib);
        HBITMAP bitmap = DibToBitmap(dib, palette);
        ASSERT_NE(bitmap, 0);
        // The same rule the builder uses for its table, written out again from the values of the
        // case.
        const int expected_colours = c.shape.colors_used
                                         ? c.shape.colors_used
                                         : (c.shape.bit_count <= 8 ? 1 << c.shape.bit_count : 0);
        EXPECT_EQ(DibColorCount(GlobalLock(dib)), expected_colours);
        GlobalUnlock(dib);
        EXPECT_EQ(palette != 0, expected_colours != 0);
        if (palette) {
            PALETTEENTRY entry{};
            // Entry 1 exists in each table used here, as the smallest has two entries. Its three
            // colour bytes differ, so swapped red and blue would be noticed.
            ASSERT_EQ(GetPaletteEntries(palette, 1, 1, &entry), 1u);
            EXPECT_EQ((Colour{entry.peRed, entry.peGreen, entry.peBlue}), table_entry(1));
        }
        // The DIB goes before anything is drawn, so the bitmap has to stand on its own from here
        // on.
        EXPECT_TRUE(DibFree(dib));
        EXPECT_EQ(blocks(), before) << "the DIB's memory is released";

        BITMAP info{};
        ASSERT_EQ(GetObject(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
        EXPECT_EQ(info.bmWidth, c.shape.width);
        EXPECT_EQ(info.bmHeight, c.shape.height);

        // Two pixels wider and higher than the picture, which leaves a border of one pixel on each
        // side when it is drawn at (1, 1).
        HDC dc = make_dc(c.shape.width + 2, c.shape.height + 2);
        RECT source{0, 0, info.bmWidth, info.bmHeight};
        RECT destination{1, 1, static_cast<int16_t>(1 + info.bmWidth),
                         static_cast<int16_t>(1 + info.bmHeight)};
        EXPECT_TRUE(DibPaintBitmap(dc, &destination, bitmap, &source, palette));
        // y counts from the top for both row orders, so a picture drawn upside down fails here.
        for (int y = 0; y < c.shape.height; ++y)
            for (int x = 0; x < c.shape.width; ++x)
                ASSERT_EQ(m_surface.pixel(x + 1, y + 1), colour_at(c.shape, x, y).pixel())
                    << "pixel " << x << "," << y;
        EXPECT_EQ(m_surface.pixel(0, 0), 0x123456u) << "nothing drawn outside the destination";
        // The far corner catches drawing that runs one pixel too far right and down.
        EXPECT_EQ(m_surface.pixel(c.shape.width + 1, c.shape.height + 1), 0x123456u);
        gdi::release_dc(dc);
        DeleteObject(bitmap);
        DeleteObject(palette);
    }
}

TEST_F(DibapiTest, PaintingStretchesTheSourceRectangleOverTheDestination) {
    BmpShape shape{HeaderForm::Info, 24, 2, 2};
    HGLOBAL dib = DibLoadFile(put_picture(build_bmp(shape)));
    ASSERT_NE(dib, 0);
    // A 24-bit picture has no colour table, so 0 stands in for the palette here and in the
    // painting below.
    HBITMAP bitmap = DibToBitmap(dib, 0);
    DibFree(dib);
    HDC dc = make_dc(8, 6);
    RECT source{0, 0, 2, 2};
    RECT destination{0, 0, 8, 6};
    ASSERT_TRUE(DibPaintBitmap(dc, &destination, bitmap, &source, 0));
    // Each source pixel covers a block 4 wide and 3 high: destination (5, 2) shows source (1, 0).
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(m_surface.pixel(x, y), colour_at(shape, x / 4, y / 3).pixel())
                << "pixel " << x << "," << y;
    gdi::release_dc(dc);
    DeleteObject(bitmap);
}

// The splash's way through the library, on the displays of the period: a 256-colour one
// realises the picture's palette and shows its colours exactly, a true-colour picture in its
// reserved colours only; a 16-colour one shows each pixel as the nearest of its sixteen.
class DibapiOnDisplay : public DibapiTest, public ::testing::WithParamInterface<int> {
  protected:
    // Runs before SetUp, which then creates the display with this number of colours.
    DibapiOnDisplay() { m_display_colors = GetParam(); }

    // Paints the picture as the installer paints its splash; the colours shown, row by row.
    std::vector<uint32_t> paint(const BmpShape& shape) {
        HGLOBAL dib = DibLoadFile(put_picture(build_bmp(shape)));
        // EXPECT and not ASSERT, since a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_NE(dib, 0);
        HPALETTE palette = DibCreatePalette(dib);
        HBITMAP bitmap = DibToBitmap(dib, palette);
        DibFree(dib);
        HDC dc = make_dc(shape.width, shape.height);
        // Source and destination are the same rectangle, so nothing is stretched and each pixel
        // maps to one pixel.
        RECT all{0, 0, static_cast<int16_t>(shape.width), static_cast<int16_t>(shape.height)};
        EXPECT_TRUE(DibPaintBitmap(dc, &all, bitmap, &all, palette));
        gdi::release_dc(dc);
        DeleteObject(bitmap);
        if (palette)
            DeleteObject(palette);
        // Copies the colours out, because the next picture reuses the surface. The rows follow
        // each other without padding, so pixel (x, y) is at y * width + x.
        return {m_surface.data(), m_surface.data() + shape.width * shape.height};
    }
};

// The sum of the squared differences of red, green and blue. The bytes are made signed before
// subtracting, or a negative difference would wrap. The largest result is 3 * 255 * 255 = 195075.
long distance(uint32_t a, uint32_t b) {
    long d = 0;
    for (int shift : {16, 8, 0}) {
        long c = long((a >> shift) & 0xFF) - long((b >> shift) & 0xFF);
        d += c * c;
    }
    return d;
}

// The nearest of the colours to rgb (the first of equals).
uint32_t nearest_of(std::span<const uint32_t> colours, uint32_t rgb) {
    // Needs at least one colour. The strict comparison below keeps the earlier of two equally near
    // colours, so the order of the tables in the test matters for ties.
    uint32_t best = colours[0];
    for (uint32_t c : colours)
        if (distance(c, rgb) < distance(best, rgb))
            best = c;
    return best;
}

TEST_P(DibapiOnDisplay, APictureShowsAsTheDisplayCanShowIt) {
    const uint32_t vga[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                            0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                            0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // The twenty colours a 256-colour display keeps for the system; the others are open to a
    // picture's palette.
    const uint32_t reserved[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                 0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0,
                                 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    const bool palette_device = GetParam() == 256;
    // The true-colour picture first, while the hardware holds only the reserved colours.
    for (BmpShape shape :
         {BmpShape{HeaderForm::Info, 24, 5, 3}, BmpShape{HeaderForm::Info, 4, 7, 3}}) {
        SCOPED_TRACE(shape.bit_count);
        const std::vector<uint32_t> shown = paint(shape);
        for (int y = 0; y < shape.height; ++y)
            for (int x = 0; x < shape.width; ++x) {
                const uint32_t own = colour_at(shape, x, y).pixel();
                // With 16 colours both pictures are matched to the fixed set. With 256, the 4-bit
                // picture gets its own 16 colours through its palette, while the 24-bit one brings
                // no palette and is matched to the reserved twenty.
                uint32_t expected = nearest_of(vga, own);
                if (palette_device)
                    expected = shape.bit_count <= 8 ? own : nearest_of(reserved, own);
                ASSERT_EQ(shown[static_cast<size_t>(y * shape.width + x)], expected)
                    << "pixel " << x << "," << y;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, DibapiOnDisplay, ::testing::Values(16, 256),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Test names may hold only letters, digits and underscores, hence
                             // "16colours" without a blank.
                             return std::to_string(info.param) + "colours";
                         });

TEST_F(DibapiTest, MissingFilesAndForeignHandlesAreRefused) {
    EXPECT_EQ(DibLoadFile("C:\\NONE.BMP"), 0);
    EXPECT_EQ(DibLoadFile("Q:\\PIC.BMP"), 0);
    EXPECT_EQ(DibLoadFile(nullptr), 0);
    EXPECT_EQ(DibCreatePalette(0), 0);
    EXPECT_EQ(DibToBitmap(0, 0), 0);
    EXPECT_FALSE(DibFree(0));
    EXPECT_EQ(DibColorCount(nullptr), 0);

    // A block that is no DIB, or a DIB header whose rows the block does not hold.
    HGLOBAL junk = GlobalAlloc(GMEM_MOVEABLE, 64);
    // Makes each field of the would-be header nonsense: its first one, the header size, reads as
    // 0x7F7F7F7F.
    std::memset(GlobalLock(junk), 0x7F, 64);
    GlobalUnlock(junk);
    EXPECT_EQ(DibCreatePalette(junk), 0);
    EXPECT_EQ(DibToBitmap(junk, 0), 0);
    // A sound picture of 16 by 16 with a full table: 40 bytes of header, 1024 of table and 256 of
    // pixels after the file header.
    std::string file = build_bmp({HeaderForm::Info, 8, 16, 16, false, 256});
    // Room for header and table but only 10 of the 256 pixel bytes.
    HGLOBAL short_block = GlobalAlloc(GMEM_MOVEABLE, 40 + 1024 + 10);
    // A DIB in memory starts at the info header, so the 14 bytes of the file header are skipped.
    std::memcpy(GlobalLock(short_block), file.data() + 14, 40 + 1024 + 10);
    GlobalUnlock(short_block);
    EXPECT_EQ(DibToBitmap(short_block, 0), 0);
    // Freeing works on blocks that hold no valid picture, so a program can still get rid of them.
    EXPECT_TRUE(DibFree(junk));
    EXPECT_TRUE(DibFree(short_block));
    EXPECT_FALSE(DibFree(junk)) << "a freed handle is no longer one";

    RECT r{0, 0, 1, 1};
    EXPECT_FALSE(DibPaintBitmap(0, &r, 0, &r, 0));
}

// damage changes a good file in place, and each case gets a fresh copy, so the cases do not build
// on each other.
struct HostileCase {
    const char* name;
    std::function<void(std::string&)> damage;
};

// Rows of 6 bytes padded to 8, four of them: 54 + 1024 + 32 = 1110 bytes. The damage below is
// measured against this size.
const BmpShape hostile_base{HeaderForm::Info, 8, 6, 4};

// Several values aim at the arithmetic. 0xFFFFFFFA is -6. 0x80000000 has no positive counterpart
// in 32 bits. The offset 0xFFFFFFF0 plus 32 bytes of pixels wraps to 16, which looks like a place
// inside the file. Width 9 needs rows of 12 bytes, or 48 in all, where 32 are present; 7 or 8
// would still fit the padded rows.
const HostileCase hostile_cases[] = {
    {"empty file", [](std::string& f) { f.clear(); }},
    {"file header only", [](std::string& f) { f.resize(14); }},
    {"no BM signature", [](std::string& f) { f[0] = 'M'; }},
    {"header size 0", [](std::string& f) { poke32(f, header_size_offset, 0); }},
    {"header size 41", [](std::string& f) { poke32(f, header_size_offset, 41); }},
    {"header size past the end", [](std::string& f) { poke32(f, header_size_offset, 124); }},
    {"header cut short", [](std::string& f) { f.resize(40); }},
    {"width 0", [](std::string& f) { poke32(f, width_offset, 0); }},
    {"negative width", [](std::string& f) { poke32(f, width_offset, 0xFFFFFFFA); }},
    {"height 0", [](std::string& f) { poke32(f, height_offset, 0); }},
    {"most negative height", [](std::string& f) { poke32(f, height_offset, 0x80000000); }},
    {"absurd width", [](std::string& f) { poke32(f, width_offset, 1000000); }},
    {"absurd top-down height", [](std::string& f) { poke32(f, height_offset, 0xFFF00000); }},
    {"too large in all",
     [](std::string& f) {
         // At one byte a pixel these sides ask for 256 million bytes.
         poke32(f, width_offset, 16000);
         poke32(f, height_offset, 16000);
     }},
    {"two planes", [](std::string& f) { poke16(f, planes_offset, 2); }},
    {"16 bits per pixel", [](std::string& f) { poke16(f, bit_count_offset, 16); }},
    {"32 bits per pixel", [](std::string& f) { poke16(f, bit_count_offset, 32); }},
    {"7 bits per pixel", [](std::string& f) { poke16(f, bit_count_offset, 7); }},
    {"0 bits per pixel", [](std::string& f) { poke16(f, bit_count_offset, 0); }},
    {"run-length compressed", [](std::string& f) { poke32(f, compression_offset, 1); }},
    {"bit fields", [](std::string& f) { poke32(f, compression_offset, 3); }},
    {"more colours than 8 bits address",
     [](std::string& f) { poke32(f, colors_used_offset, 257); }},
    {"huge colour count", [](std::string& f) { poke32(f, colors_used_offset, 0xFFFFFFFF); }},
    {"colour table cut short", [](std::string& f) { f.resize(54 + 100); }},
    {"pixels offset past the end", [](std::string& f) { poke32(f, off_bits_offset, 1u << 30); }},
    {"pixels offset at the very end",
     [](std::string& f) { poke32(f, off_bits_offset, static_cast<uint32_t>(f.size())); }},
    {"pixels offset inside the headers", [](std::string& f) { poke32(f, off_bits_offset, 20); }},
    {"pixels offset inside the table", [](std::string& f) { poke32(f, off_bits_offset, 54 + 8); }},
    {"pixels offset wrapping around",
     [](std::string& f) { poke32(f, off_bits_offset, 0xFFFFFFF0); }},
    {"pixel rows cut short by one byte", [](std::string& f) { f.pop_back(); }},
    {"taller than the rows given", [](std::string& f) { poke32(f, height_offset, 5); }},
    {"wider than the rows given", [](std::string& f) { poke32(f, width_offset, 9); }},
};

TEST_F(DibapiTest, HostileFilesAreRefusedWithoutLeavingMemory) {
    for (const HostileCase& c : hostile_cases) {
        SCOPED_TRACE(c.name);
        std::string file = build_bmp(hostile_base);
        c.damage(file);
        std::string reason;
        // Each file is tried twice: first with the reader itself, which has to name a reason, then
        // through the call a program makes, which only answers 0.
        EXPECT_FALSE(dibapi::packed_dib_from_file(
            {reinterpret_cast<const uint8_t*>(file.data()), file.size()}, &reason));
        EXPECT_FALSE(reason.empty());
        // Counted after the direct attempt, so only DibLoadFile is measured. A refused file must
        // leave no block behind.
        const size_t before = blocks();
        EXPECT_EQ(DibLoadFile(put_picture(file)), 0);
        EXPECT_EQ(blocks(), before);
    }
}

TEST_F(DibapiTest, CoreHeaderWithAbsurdSizeIsRefused) {
    std::string file = build_bmp({HeaderForm::Core, 24, 2, 2});
    // In the core header the width is a 16-bit field. 60000 pixels of 24 bits make rows of 180000
    // bytes, far more than this small file holds.
    poke16(file, 18, 60000); // width
    EXPECT_EQ(DibLoadFile(put_picture(file)), 0);
    file = build_bmp({HeaderForm::Core, 4, 2, 2});
    // The core header keeps its bit count at 14 + 10, not at bit_count_offset, which fits the Info
    // form only.
    poke16(file, 24, 5); // bit count
    EXPECT_EQ(DibLoadFile(put_picture(file)), 0);
}

// Every cut of a good file and every single damaged byte of its headers either loads a
// picture that draws or is refused; under the sanitizers no case may read out of bounds.
TEST_F(DibapiTest, TruncationsAndDamagedBytesNeverReadOutOfBounds) {
    for (HeaderForm form : {HeaderForm::Core, HeaderForm::Info}) {
        const std::string good = build_bmp({form, 4, 5, 3});
        // A refusal is a good outcome here and ends the attempt. Only an accepted file is checked
        // further, by reading the resulting block again the way the library's calls do.
        const auto try_file = [&](const std::string& file) {
            auto packed = dibapi::packed_dib_from_file(
                {reinterpret_cast<const uint8_t*>(file.data()), file.size()}, nullptr);
            if (!packed)
                return;
            auto dib = dibapi::read_packed_dib(packed->data(), packed->size());
            // A fatal assertion leaves only the lambda, so the loops go on to the next file. It
            // also guards the use of dib below.
            ASSERT_TRUE(dib) << "an accepted file gives a block the calls accept";
            // The pixels must end inside the block, or drawing would read past it.
            ASSERT_LE(dib->bits + dib->image_size, packed->data() + packed->size());
        };
        // Stops short of the full length, so each file tried lacks at least its last byte.
        for (size_t cut = 0; cut < good.size(); ++cut)
            try_file(good.substr(0, cut));
        // The file header's 14 bytes plus 12 or 40 for the picture's header. The table and the
        // pixels are left alone, as their bytes hold colours and not sizes or offsets.
        const size_t headers = form == HeaderForm::Core ? 26 : 54;
        for (size_t at = 0; at < headers; ++at)
            for (int value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                std::string file = good;
                file[at] = static_cast<char>(value);
                try_file(file);
            }
    }
}

} // namespace
} // namespace dibapi_test
