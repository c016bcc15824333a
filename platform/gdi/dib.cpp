// Decoding device-independent bitmaps: uncompressed rows and the two run-length forms.
#include "gdi/dib.h"

#include <cstring>
#include <vector>

namespace gdi {

namespace {

// Returns false so that a check can report and leave in one statement; error may be null.
bool fail(std::string* error, const char* what) {
    if (error)
        *error = what;
    return false;
}

uint32_t rgb_pixel(uint8_t r, uint8_t g, uint8_t b) {
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}

// The table has 256 entries whatever the header declares, so that any byte of pixel data is a
// valid index; undeclared entries stay 0. The colours are read from behind biSize bytes, which
// also skips the extra fields of a longer header. No size is known here: the caller must see to it
// that the whole table is in memory.
std::vector<uint32_t> colour_table(const BITMAPINFO* info, const DibLayout& layout, UINT usage,
                                   const Palette* palette) {
    std::vector<uint32_t> table(256, 0);
    const auto* base = reinterpret_cast<const uint8_t*>(info) + info->bmiHeader.biSize;
    for (int i = 0; i < layout.colors && i < 256; ++i) {
        if (usage == DIB_PAL_COLORS) {
            uint16_t index = 0;
            // Copied bytewise, as the index may not be aligned. With no palette, or an index past
            // its end, the entry stays 0.
            std::memcpy(&index, base + 2 * i, 2);
            if (palette && index < palette->entries.size()) {
                const PALETTEENTRY& e = palette->entries[index];
                table[i] = rgb_pixel(e.peRed, e.peGreen, e.peBlue);
            }
        } else {
            const uint8_t* q = base + 4 * i; // blue, green, red, reserved
            table[i] = rgb_pixel(q[2], q[1], q[0]);
        }
    }
    return table;
}

// Run-length data: (count, index) runs; 0,0 end of line; 0,1 end of picture; 0,2 dx,dy
// move; 0,n n literal indices padded to a word.
void decode_rle(const uint8_t* data, size_t size, const DibLayout& layout,
                const std::vector<uint32_t>& table, Surface& out) {
    bool four = layout.bit_count == 4;
    int x = 0, y = 0; // y counts rows from the bottom
    // Clips each pixel but moves x on regardless, so a run that is too long loses its tail instead
    // of wrapping to the next row. Rows are turned over here because dib_layout refuses compressed
    // bitmaps stored top-down.
    auto put = [&](int index) {
        if (x < layout.width && y < layout.height)
            out.set_pixel(x, layout.height - 1 - y, table[static_cast<size_t>(index) & 0xFF]);
        ++x;
    };
    size_t i = 0;
    while (i + 1 < size && y < layout.height) {
        uint8_t count = data[i], value = data[i + 1];
        i += 2;
        if (count > 0) {
            // In the 4-bit form the byte holds two indices used in turn, high half first: count 3
            // with 0x12 draws 1, 2, 1.
            for (int n = 0; n < count; ++n)
                put(four ? ((n & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (i + 1 >= size)
                return;
            // The move needs no check of its own: put() clips x, and the loop ends once y reaches
            // the height. Pixels passed over keep the fill colour.
            x += data[i];
            y += data[i + 1];
            i += 2;
        } else {
            // Two indices share a byte in the 4-bit form, rounded up: 5 indices take 3 bytes. A
            // run whose bytes are not all there is dropped whole.
            size_t bytes = four ? (value + 1u) / 2 : value;
            if (i + bytes > size)
                return;
            for (int n = 0; n < value; ++n)
                put(four ? ((n & 1) ? data[i + n / 2] & 0x0F : data[i + n / 2] >> 4) : data[i + n]);
            // Steps over the padding as well: 3 bytes of indices move i by 4. This keeps i even,
            // and so on the start of a pair.
            i += (bytes + 1) & ~static_cast<size_t>(1);
        }
    }
}

} // namespace

// The order of the checks matters: the height is held within 0x7FFF either way before it is
// negated, and the sides are bounded before they are multiplied. On failure the layout is left as
// it was, since it is filled in only after the last check.
bool dib_layout(const BITMAPINFOHEADER& h, DibLayout& layout, std::string* error) {
    if (h.biSize < sizeof(BITMAPINFOHEADER))
        return fail(error, "unsupported bitmap header");
    if (h.biPlanes != 1)
        return fail(error, "bitmap with more than one plane");
    if (h.biWidth <= 0 || h.biWidth > 0x7FFF || h.biHeight == 0 || h.biHeight > 0x7FFF ||
        h.biHeight < -0x7FFF)
        return fail(error, "bitmap size out of range");
    int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return fail(error, "unsupported bits per pixel");
    bool rle = h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4;
    if (h.biCompression != BI_RGB && !rle)
        return fail(error, "unsupported compression");
    if ((h.biCompression == BI_RLE8 && bits != 8) || (h.biCompression == BI_RLE4 && bits != 4))
        return fail(error, "compression does not match bits per pixel");
    if (rle && h.biHeight < 0)
        return fail(error, "compressed bitmap stored top-down");
    // Far more than any screen shows; a larger header is a damaged or hostile file.
    constexpr int64_t max_pixels = int64_t{1} << 24;
    if (int64_t{h.biWidth} * (h.biHeight < 0 ? -int64_t{h.biHeight} : h.biHeight) > max_pixels)
        return fail(error, "bitmap too large");
    layout.width = static_cast<int>(h.biWidth);
    layout.height = static_cast<int>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    layout.bottom_up = h.biHeight > 0;
    layout.bit_count = bits;
    if (bits <= 8) {
        uint32_t max = 1u << bits;
        // Zero stands for a full table, and a count above what the depth can index is cut to it:
        // at 4 bits both 0 and 300 give 16.
        layout.colors = static_cast<int>(h.biClrUsed == 0 || h.biClrUsed > max ? max : h.biClrUsed);
    } else {
        layout.colors = 0;
    }
    // Rounds the row's bits up to whole 32-bit words: 13 pixels at 4 bits are 52 bits, so 2 words
    // or 8 bytes.
    layout.stride = ((static_cast<size_t>(layout.width) * bits + 31) / 32) * 4;
    // The length of run-length data cannot be worked out from the sides, so the header's figure is
    // taken. It may be 0, which decode_dib reads as "all the bytes given".
    layout.image_size = rle ? h.biSizeImage : layout.stride * static_cast<size_t>(layout.height);
    return true;
}

// info must be followed in memory by its whole colour table, as bits_size covers only the pixel
// data. A refused header leaves out alone, but data cut short is noticed after out has been
// resized and filled.
bool decode_dib(const BITMAPINFO* info, const void* bits, size_t bits_size, UINT usage,
                const Palette* palette, Surface& out, std::string* error, const PixelMap& map) {
    if (!info || !bits)
        return fail(error, "no bitmap");
    DibLayout layout;
    if (!dib_layout(info->bmiHeader, layout, error))
        return false;
    std::vector<uint32_t> table = colour_table(info, layout, usage, palette);
    // Indexed pixels are mapped through the table, once for each of its entries; deeper ones have
    // no table and are mapped row by row below.
    if (map)
        for (uint32_t& entry : table)
            entry = map(entry);
    // The fill is what shows where run-length data skips pixels or ends early, so it must go
    // through map like any other colour.
    out.resize(layout.width, layout.height, map ? map(0) : 0);
    const auto* data = static_cast<const uint8_t*>(bits);
    if (info->bmiHeader.biCompression != BI_RGB) {
        decode_rle(data, std::min(bits_size, layout.image_size ? layout.image_size : bits_size),
                   layout, table, out);
        return true;
    }
    if (bits_size < layout.image_size)
        return fail(error, "bitmap data cut short");
    for (int row = 0; row < layout.height; ++row) {
        const uint8_t* p = data + layout.stride * static_cast<size_t>(row);
        int y = layout.bottom_up ? layout.height - 1 - row : row;
        uint32_t* dst = out.row(y);
        for (int x = 0; x < layout.width; ++x) {
            switch (layout.bit_count) {
            case 1:
                // The leftmost pixel is the top bit: x = 10 reads byte 1, shifted right by 5.
                dst[x] = table[(p[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                dst[x] = table[(x & 1) ? p[x >> 1] & 0x0F : p[x >> 1] >> 4];
                break;
            case 8:
                dst[x] = table[p[x]];
                break;
            case 16: {
                uint16_t v = static_cast<uint16_t>(p[2 * x] | (p[2 * x + 1] << 8));
                // Spreads 5 bits over 8 by repeating the top bits at the bottom, so that 31
                // becomes 255 rather than 248, and 0 stays 0.
                auto five = [](int c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
                dst[x] = rgb_pixel(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31));
                break;
            }
            case 24:
                dst[x] = rgb_pixel(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
                break;
            case 32:
                dst[x] = rgb_pixel(p[4 * x + 2], p[4 * x + 1], p[4 * x]);
                break;
            }
        }
        if (map && layout.bit_count > 8)
            for (int x = 0; x < layout.width; ++x)
                dst[x] = map(dst[x]);
    }
    return true;
}

bool decode_packed_dib(const void* data, size_t size, Surface& out, std::string* error,
                       size_t* bits_offset) {
    if (!data || size < sizeof(BITMAPINFOHEADER))
        return fail(error, "bitmap header cut short");
    BITMAPINFOHEADER header;
    // Copied out because data may have any alignment.
    std::memcpy(&header, data, sizeof header);
    DibLayout layout;
    if (!dib_layout(header, layout, error))
        return false;
    // dib_layout has only set a lower bound on biSize; it must also fit the data before it is used
    // as an offset.
    if (header.biSize > size)
        return fail(error, "bitmap header cut short");
    size_t table = static_cast<size_t>(layout.colors) * sizeof(RGBQUAD);
    size_t offset = header.biSize + table;
    if (offset > size)
        return fail(error, "colour table cut short");
    // The decoder reads the header in place: give it an aligned copy of header and table.
    std::vector<uint8_t> info(offset + sizeof(RGBQUAD));
    std::memcpy(info.data(), data, offset);
    if (bits_offset)
        *bits_offset = offset;
    const auto* bytes = static_cast<const uint8_t*>(data);
    return decode_dib(reinterpret_cast<const BITMAPINFO*>(info.data()), bytes + offset,
                      size - offset, DIB_RGB_COLORS, nullptr, out, error);
}

} // namespace gdi
