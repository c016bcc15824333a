// What a page is sent to bring its screen from one frame to the next: only the rectangle
// that changed, as a PNG with its place, so that a click that changes a list item costs the
// page a picture of that item and not of the whole screen.
//
//   message = X (2 bytes, little-endian) Y (2 bytes) PNG
#pragma once

#include "gdi/rect.h"
#include "gdi/surface.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace display {

// The smallest rectangle holding every pixel that differs; the whole of after when the sizes
// differ; nothing when the two are the same.
std::optional<RECT> changed_rectangle(const gdi::Surface& before, const gdi::Surface& after);

// The message that draws frame's rectangle in place.
std::vector<uint8_t> frame_update(const gdi::Surface& frame, const RECT& rectangle);

} // namespace display
