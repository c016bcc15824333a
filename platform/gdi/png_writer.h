// PNG pictures of surfaces: screenshots saved on the host and the frames a browser page is
// sent, both made by one encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gdi/surface.h"

namespace gdi {

// How hard zlib works: frames go out many times a second, screenshots are kept.
enum class PngCompression { Fast, Small };

// An 8-bit RGB PNG in memory; empty when the surface is empty or libpng fails.
std::vector<uint8_t> encode_png(const Surface& surface,
                                PngCompression compression = PngCompression::Small);

// Writes encode_png's picture to a file; false (with *error set when given) if it cannot.
bool write_png(const Surface& surface, const std::string& host_path, std::string* error = nullptr);

// Reads a PNG back into a surface (tests and tools); false when it cannot be read.
bool read_png(const std::string& host_path, Surface& surface, std::string* error = nullptr);

} // namespace gdi
