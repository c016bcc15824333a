// The 8x8 pattern in which a display with few colours paints a brush of a colour it does not
// have: a mix of its own colours whose average is as near the brush's colour as 64 cells
// allow, laid out in the ordered (Bayer) arrangement so that no cell's neighbours repeat it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace gdi {

struct BrushInk {
    std::array<uint32_t, 64> cells{}; // row by row; cell (x & 7, y & 7) of a surface's pixel
    bool solid = true;                // every cell holds cells[0]

    uint32_t at(int x, int y) const { return solid ? cells[0] : cells[(y & 7) * 8 + (x & 7)]; }
    static BrushInk of(uint32_t pixel) {
        BrushInk ink;
        ink.cells.fill(pixel);
        return ink;
    }
};

// The pattern of rgb (0x00RRGGBB) in the given colours; solid when rgb is one of them.
BrushInk dither_pattern(uint32_t rgb, std::span<const uint32_t> colours);

} // namespace gdi
