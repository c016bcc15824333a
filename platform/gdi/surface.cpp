// Pixel storage of a Surface.
#include "gdi/surface.h"

#include <algorithm>

namespace gdi {

// Keeps pixels row by row in one vector, with (x, y) at y * width + x, and starts out through
// resize. Single-pixel access is bounds-checked and blit clips, while set_pixel, fill and resize
// clear the top byte of the value they store.
Surface::Surface(int width, int height, uint32_t fill) {
    resize(width, height, fill);
}

uint32_t Surface::pixel(int x, int y) const {
    return contains(x, y) ? m_pixels[static_cast<std::size_t>(y) * m_width + x] : 0;
}

void Surface::set_pixel(int x, int y, uint32_t value) {
    if (contains(x, y))
        m_pixels[static_cast<std::size_t>(y) * m_width + x] = value & 0x00FFFFFFu;
}

void Surface::fill(uint32_t value) {
    for (auto& p : m_pixels)
        p = value & 0x00FFFFFFu;
}

void Surface::blit(const Surface& source, int sx, int sy, int width, int height, int x, int y) {
    // Cut the rectangle to the source, then to this surface, moving both corners together.
    auto cut = [&](int& from, int& to, int& size, int limit_from, int limit_to) {
        if (from < 0) {
            size += from;
            to -= from;
            from = 0;
        }
        if (to < 0) {
            size += to;
            from -= to;
            to = 0;
        }
        // May leave a size of zero or less, which the check below turns into no copy.
        size = std::min({size, limit_from - from, limit_to - to});
    };
    cut(sx, x, width, source.m_width, m_width);
    cut(sy, y, height, source.m_height, m_height);
    if (width <= 0 || height <= 0)
        return;
    for (int row = 0; row < height; ++row)
        std::copy_n(source.row(sy + row) + sx, width, this->row(y + row) + x);
}

void Surface::resize(int width, int height, uint32_t fill) {
    // A negative size counts as 0, and the old contents are not kept.
    m_width = width > 0 ? width : 0;
    m_height = height > 0 ? height : 0;
    m_pixels.assign(static_cast<std::size_t>(m_width) * m_height, fill & 0x00FFFFFFu);
}

} // namespace gdi
