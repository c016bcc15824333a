// PNG files through libpng's simplified interface.
#include "gdi/png_writer.h"

#include <cstring>
#include <png.h>
#include <vector>

namespace gdi {

bool write_png(const Surface& surface, const std::string& host_path, std::string* error) {
    if (surface.width() <= 0 || surface.height() <= 0) {
        if (error)
            *error = "empty surface";
        return false;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(surface.width()) * surface.height() * 3);
    size_t i = 0;
    for (int y = 0; y < surface.height(); ++y) {
        const uint32_t* row = surface.row(y);
        for (int x = 0; x < surface.width(); ++x) {
            rgb[i++] = static_cast<uint8_t>(row[x] >> 16);
            rgb[i++] = static_cast<uint8_t>(row[x] >> 8);
            rgb[i++] = static_cast<uint8_t>(row[x]);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(surface.width());
    image.height = static_cast<png_uint_32>(surface.height());
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, host_path.c_str(), 0, rgb.data(), 0, nullptr)) {
        if (error)
            *error = host_path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool read_png(const std::string& host_path, Surface& surface, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, host_path.c_str())) {
        if (error)
            *error = host_path + ": " + image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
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
