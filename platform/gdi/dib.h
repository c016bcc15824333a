// Device-independent bitmaps in memory (a BITMAPINFO and its bits), decoded to a surface.
#pragma once

#include <cstddef>
#include <string>

#include "gdi/objects.h"
#include "gdi/surface.h"
#include "win16/gdi.h"

namespace gdi {

struct DibLayout {
    int width = 0;
    int height = 0; // always positive
    bool bottom_up = true;
    int bit_count = 0;
    int colors = 0;        // entries in the colour table
    size_t stride = 0;     // bytes per row, DWORD aligned
    size_t image_size = 0; // bytes of bits the header asks for
};

// Checks a header and works out its layout; false (and *error) for one this GDI cannot
// decode: other than 1, 4, 8, 16, 24 or 32 bits, compressed other than RLE4/RLE8 at 4/8 bits,
// not a 40-byte header, or sizes beyond 16 bits.
bool dib_layout(const BITMAPINFOHEADER& header, DibLayout& layout, std::string* error = nullptr);

// Decodes the bits into out (top row first). usage DIB_PAL_COLORS takes WORD indices into
// palette. bits_size bounds every read; RLE data that runs past it or past the picture
// stops decoding there.
bool decode_dib(const BITMAPINFO* info, const void* bits, size_t bits_size, UINT usage,
                const Palette* palette, Surface& out, std::string* error = nullptr);

} // namespace gdi
