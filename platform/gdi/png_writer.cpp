// PNG through libpng: the encoder writes rows into memory, the reader uses the simplified
// interface.
#include "gdi/png_writer.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <png.h>

namespace gdi {

namespace {

// Converts surfaces to PNG bytes or files and reads PNG files back. For writing, encode_png
// unpacks the pixels into RGB rows and write_rows drives libpng, which hands its output piece by
// piece to this callback; the io pointer is the byte vector being filled. write_png stores the
// finished bytes in a file, so nothing is opened unless encoding succeeded. read_png decodes the
// whole picture into a buffer before it touches the surface.
void append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void no_flush(png_structp) {}

// Kept apart from the owning objects: libpng reports errors by longjmp, which must not skip
// a destructor.
bool write_rows(png_structp png, png_infop info, std::vector<uint8_t>* out, int width, int height,
                png_bytepp rows, PngCompression compression) {
    // This must be set before the other libpng calls here: an error in any of them jumps back to
    // this point, and the function then returns false.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, append, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL); // the surface's colours are sRGB
    // The level and filter have to be chosen before the first row is written. The Sub filter
    // stores each byte as its difference from the pixel to the left, so a run of one colour
    // becomes zeros, which even level 1 packs well.
    if (compression == PngCompression::Fast) {
        // A UI screen is mostly flat colour: the fastest level already makes it a few tens of
        // kilobytes.
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    }
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::vector<uint8_t> encode_png(const Surface& surface, PngCompression compression) {
    const int width = surface.width();
    const int height = surface.height();
    if (width <= 0 || height <= 0)
        return {};
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    // These pointers lead into rgb, so that buffer must keep its size until the rows are written.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = rgb.data() + static_cast<size_t>(y) * width * 3;
        rows[static_cast<size_t>(y)] = row;
        const uint32_t* pixels = surface.row(y);
        for (int x = 0; x < width; ++x) {
            // A pixel is 0xRRGGBB and PNG wants the red byte first: 0x123456 becomes 12, 34, 56 in
            // hex.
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
    const bool ok = info && write_rows(png, info, &out, width, height, rows.data(), compression);
    // This runs on success and failure alike, and also when the info struct could not be made, in
    // which case info is null.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // An error midway can leave part of a picture in out; clearing it lets callers take an empty
    // result as the sign of failure.
    if (!ok)
        out.clear();
    return out;
}

bool write_png(const Surface& surface, const std::string& host_path, std::string* error) {
    const std::vector<uint8_t> bytes = encode_png(surface);
    if (bytes.empty()) {
        if (error)
            *error = surface.width() <= 0 || surface.height() <= 0 ? "empty surface"
                                                                   : "the picture cannot be made";
        return false;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(host_path.c_str(), "wb"),
                                                         std::fclose);
    bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // A write that only fails when the buffer goes out is caught by the close.
    written = file && std::fclose(file.release()) == 0 && written;
    if (!written && error)
        *error = host_path + ": " + std::strerror(errno);
    return written;
}

bool read_png(const std::string& host_path, Surface& surface, std::string* error) {
    png_image image;
    // The simplified interface needs a zeroed struct with its version set before reading begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, host_path.c_str())) {
        if (error)
            *error = host_path + ": " + image.message;
        return false;
    }
    // The format must be set before PNG_IMAGE_SIZE, which computes the buffer size from it; libpng
    // then converts any picture to 3 bytes per pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // The zero stride means rows packed without gaps, which the running index below relies on.
    // With no background given, transparent pixels are blended onto the buffer, which starts as
    // zeros, so they come out black.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        if (error)
            *error = host_path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    surface.resize(static_cast<int>(image.width), static_cast<int>(image.height));
    size_t i = 0;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x, i += 3)
            surface.set_pixel(x, y,
                              (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2]);
    return true;
}

} // namespace gdi
