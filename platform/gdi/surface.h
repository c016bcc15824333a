// A framebuffer of 32-bit pixels (0x00RRGGBB) that the GDI draws into: the screen, a window's
// backing store or a memory bitmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gdi {

class Surface {
  public:
    Surface() = default;
    Surface(int width, int height, uint32_t fill = 0x000000);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    // Reads outside the surface give 0; writes outside it are dropped.
    uint32_t pixel(int x, int y) const;
    void set_pixel(int x, int y, uint32_t value);
    void fill(uint32_t value);
    // Copies source's rectangle (sx, sy, width, height) to (x, y), both cut to the surfaces.
    void blit(const Surface& source, int sx, int sy, int width, int height, int x, int y);
    // Resizes and clears to fill; the pixel pointer may change.
    void resize(int width, int height, uint32_t fill = 0x000000);

    uint32_t* data() { return m_pixels.data(); }
    const uint32_t* data() const { return m_pixels.data(); }
    uint32_t* row(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }
    const uint32_t* row(int y) const {
        return m_pixels.data() + static_cast<std::size_t>(y) * m_width;
    }

  private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;
};

} // namespace gdi
