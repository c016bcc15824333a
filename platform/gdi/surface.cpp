// Pixel storage of a Surface.
#include "gdi/surface.h"

namespace gdi {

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

void Surface::resize(int width, int height, uint32_t fill) {
    m_width = width > 0 ? width : 0;
    m_height = height > 0 ? height : 0;
    m_pixels.assign(static_cast<std::size_t>(m_width) * m_height, fill & 0x00FFFFFFu);
}

} // namespace gdi
