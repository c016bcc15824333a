// Device-independent bitmaps in memory (a BITMAPINFO and its bits), decoded to a surface.
#pragma once

#include <cstddef>
#include <functional>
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
// a header shorter than 40 bytes, sides beyond 16 bits or more than 16M pixels.
bool dib_layout(const BITMAPINFOHEADER& header, DibLayout& layout, std::string* error = nullptr);

// What each decoded colour becomes in out (a device's nearest colour, say). It must answer a
// colour the same each time: a colour table's entries are mapped once each, not per pixel.
using PixelMap = std::function<uint32_t(uint32_t)>;

// Decodes the bits into out (top row first), each colour through map where one is given.
// usage DIB_PAL_COLORS takes WORD indices into palette. bits_size bounds every read; RLE data
// that runs past it or past the picture stops decoding there, the rest as colour 0.
bool decode_dib(const BITMAPINFO* info, const void* bits, size_t bits_size, UINT usage,
                const Palette* palette, Surface& out, std::string* error = nullptr,
                const PixelMap& map = {});

// A packed bitmap, as a loaded file holds it after its file header: the BITMAPINFOHEADER,
// the colour table (RGB quads) and the bits, in size bytes. Every part is checked against
// size first, so that a damaged or hostile file is refused rather than read beyond.
// *bits_offset (when given) tells where the bits begin.
bool decode_packed_dib(const void* data, size_t size, Surface& out, std::string* error = nullptr,
                       size_t* bits_offset = nullptr);

} // namespace gdi
