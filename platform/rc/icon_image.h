// An icon resource: a small picture with transparent pixels, ready to be drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rc {

struct IconImage {
    uint16_t width = 0;
    uint16_t height = 0;
    // Row by row from the top, 0xAARRGGBB; alpha is 0 (transparent) or 0xFF.
    std::vector<uint32_t> pixels;
    // The look drawn for a two-colour display, in black and white; empty when the icon has
    // none and its colours are mapped instead.
    std::vector<uint32_t> monochrome;

    uint32_t pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    static std::optional<IconImage> parse(std::span<const uint8_t> data);
};

} // namespace rc
