// Screenshots: a surface saved as a PNG file on the host.
#pragma once

#include <string>

#include "gdi/surface.h"

namespace gdi {

// Writes an 8-bit RGB PNG; false (with *error set when given) if the file cannot be written.
bool write_png(const Surface& surface, const std::string& host_path, std::string* error = nullptr);

// Reads a PNG back into a surface (tests and tools); false when it cannot be read.
bool read_png(const std::string& host_path, Surface& surface, std::string* error = nullptr);

} // namespace gdi
