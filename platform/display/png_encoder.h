// Frames for the browser page: a surface as PNG bytes in memory. A UI screen is mostly flat
// colour, so the fastest zlib level already makes it a few tens of kilobytes.
#pragma once

#include "gdi/surface.h"

#include <cstdint>
#include <vector>

namespace display {

// Empty when the surface is empty or libpng fails.
std::vector<uint8_t> encode_png(const gdi::Surface& surface);

} // namespace display
