/*
 * Finds the bounding rectangle of the pixels that differ between two frames, and packs a rectangle
 * of a frame as its position followed by a PNG.
 */
#include "display/frame_update.h"

#include "gdi/png_writer.h"

#include <algorithm>
#include <cstring>

namespace display {

std::optional<RECT> changed_rectangle(const gdi::Surface& before, const gdi::Surface& after) {
    if (before.width() != after.width() || before.height() != after.height())
        return gdi::make_rect(0, 0, after.width(), after.height());
    const int width = after.width();
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < after.height(); ++y) {
        if (std::memcmp(before.row(y), after.row(y), sizeof(uint32_t) * width) != 0) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    if (top < 0)
        return std::nullopt;
    // The bounds start inside out and can only widen, so each row is scanned just outside what is
    // already known to differ. With changes at x = 3 and x = 7, left becomes 3 and right 8, one
    // past the last changed pixel.
    int left = width;
    int right = 0;
    for (int y = top; y <= bottom; ++y) {
        const uint32_t* a = before.row(y);
        const uint32_t* b = after.row(y);
        for (int x = 0; x < left; ++x)
            if (a[x] != b[x]) {
                left = x;
                break;
            }
        for (int x = width - 1; x >= right; --x)
            if (a[x] != b[x]) {
                right = x + 1;
                break;
            }
    }
    return gdi::make_rect(left, top, right, bottom + 1);
}

std::vector<uint8_t> frame_update(const gdi::Surface& frame, const RECT& rectangle) {
    const RECT whole = gdi::make_rect(0, 0, frame.width(), frame.height());
    const RECT part = gdi::intersect(rectangle, whole);
    // A rectangle that misses the frame still gives a piece of at least 1 by 1, so that no side is
    // zero or negative.
    gdi::Surface piece(std::max(1, part.right - part.left), std::max(1, part.bottom - part.top));
    piece.blit(frame, part.left, part.top, piece.width(), piece.height(), 0, 0);
    const std::vector<uint8_t> png = gdi::encode_png(piece, gdi::PngCompression::Fast);
    std::vector<uint8_t> message;
    message.reserve(4 + png.size());
    for (int value : {static_cast<int>(part.left), static_cast<int>(part.top)}) {
        // Low byte first: 300 (0x012C) goes out as 2C 01. Two bytes hold positions up to 65535.
        message.push_back(static_cast<uint8_t>(value & 0xFF));
        message.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    }
    message.insert(message.end(), png.begin(), png.end());
    return message;
}

} // namespace display
