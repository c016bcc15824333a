// A GDI of its own for each test, and a small surface with a DC on it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "gdi/gdi.h"
#include "gdi/surface.h"

namespace gdi::testing {

// A display of more than 256 colours shows every RGB value as it is: the tests of what is
// drawn, rather than of how a display of few colours shows it, draw on one.
constexpr int direct_colors = 1 << 24;

// Another display than the fixture's for the scope of a test; the fixture's helpers draw on
// it while it lasts.
class ScopedDisplay {
  public:
    explicit ScopedDisplay(int colors) : m_gdi(640, 480, colors), m_scope(m_gdi) {}
    Gdi& gdi() { return m_gdi; }

  private:
    Gdi m_gdi;
    GdiScope m_scope;
};

class GdiTest : public ::testing::Test {
  protected:
    explicit GdiTest(int colors = 16) : m_gdi(640, 480, colors), m_scope(m_gdi) {}

    // A DC on a fresh surface of w x h filled with fill.
    HDC make_dc(int w, int h, uint32_t fill = 0xFFFFFF) {
        m_surface.resize(w, h, fill);
        return gdi::create_dc(m_surface, POINT{0, 0},
                              RECT{0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)});
    }
    uint32_t px(int x, int y) const { return m_surface.pixel(x, y); }
    int count_pixels(uint32_t value, const RECT& r) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += m_surface.pixel(x, y) == value;
        return n;
    }
    int count_not(uint32_t value, const RECT& r) const {
        return (r.right - r.left) * (r.bottom - r.top) - count_pixels(value, r);
    }
    // Surface as text, one char per pixel ('#' for black, '.' white, '?' other), to show
    // small failures readably.
    std::string picture(const RECT& r) const {
        std::string s;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                uint32_t p = m_surface.pixel(x, y);
                s += p == 0 ? '#' : p == 0xFFFFFF ? '.' : '?';
            }
            s += '\n';
        }
        return s;
    }

    Gdi m_gdi;
    GdiScope m_scope;
    Surface m_surface;
};

} // namespace gdi::testing
