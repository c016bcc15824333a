/*
 * Turns a surface into PNG bytes by unpacking its 32-bit pixels into RGB rows and letting libpng
 * write them to a vector through a callback. encode_png owns the buffers and libpng's structs,
 * while write_rows makes the calls that can jump out on an error.
 */
#include "display/png_encoder.h"

#include <csetjmp>
#include <png.h>

namespace display {

namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Needed although it does nothing: given no flush function, libpng would use its default, which
// treats the output pointer as a FILE.
void no_flush(png_structp) {}

// Kept apart from the owning objects: libpng reports errors by longjmp, which must not skip
// a destructor.
bool write_rows(png_structp png, png_infop info, std::vector<uint8_t>* out, int width, int height,
                png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, append, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    // Stores each byte as its difference from the pixel to the left, so a flat run 40, 40, 40
    // becomes 40, 0, 0 and compresses well.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::vector<uint8_t> encode_png(const gdi::Surface& surface) {
    const int width = surface.width();
    const int height = surface.height();
    if (width <= 0 || height <= 0)
        return {};
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = rgb.data() + static_cast<size_t>(y) * width * 3;
        rows[static_cast<size_t>(y)] = row;
        const uint32_t* pixels = surface.row(y);
        for (int x = 0; x < width; ++x) {
            // A pixel 0x00336699 gives 0x33, 0x66, 0x99; the top byte is dropped.
            row[x * 3] = static_cast<uint8_t>(pixels[x] >> 16);
            row[x * 3 + 1] = static_cast<uint8_t>(pixels[x] >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(pixels[x]);
        }
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> out;
    out.reserve(64 * 1024);
    const bool ok = info && write_rows(png, info, &out, width, height, rows.data());
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // An error midway leaves a partial image, which must not reach the caller.
    if (!ok)
        out.clear();
    return out;
}

} // namespace display
