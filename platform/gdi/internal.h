// Helpers shared by the files that implement the drawing calls: DC lookup, coordinates,
// colours and clipped filling in surface space.
#pragma once

#include <algorithm>
#include <string_view>

#include "gdi/font_engine.h"
#include "gdi/gdi.h"
#include "gdi/objects.h"
#include "gdi/rect.h"

namespace gdi::detail {

// The DC of a handle on the current GDI, or nullptr (also when no GDI is installed).
Dc* lookup_dc(HDC handle);

// Logical rectangle to surface coordinates (ints, so that nothing wraps on the way).
struct DeviceRect {
    int left, top, right, bottom;
    bool empty() const { return right <= left || bottom <= top; }
};
inline DeviceRect to_device(const Dc& dc, int left, int top, int right, int bottom) {
    return {left + dc.origin.x, top + dc.origin.y, right + dc.origin.x, bottom + dc.origin.y};
}
inline DeviceRect clip_rect(const Dc& dc, DeviceRect r) {
    const RECT& c = dc.attr.clip;
    r.left = std::max<int>(r.left, c.left);
    r.top = std::max<int>(r.top, c.top);
    r.right = std::min<int>(r.right, c.right);
    r.bottom = std::min<int>(r.bottom, c.bottom);
    return r;
}
inline bool in_clip(const Dc& dc, int x, int y) {
    const RECT& c = dc.attr.clip;
    return x >= c.left && x < c.right && y >= c.top && y < c.bottom;
}

// The entry of a logical palette nearest an RGB colour (the first of equals).
size_t nearest_entry(const Palette& palette, COLORREF color);
// A COLORREF (RGB, palette index or palette RGB) drawn solid, as this DC's display shows it.
uint32_t resolve_color(const Dc& dc, COLORREF color);
// Fills r (surface coordinates) cut to the DC's clip, with one pixel or a brush's pattern.
void fill_device(Dc& dc, DeviceRect r, uint32_t pixel);
void fill_device(Dc& dc, DeviceRect r, const BrushInk& ink);
void put_pixel(Dc& dc, int x, int y, uint32_t pixel); // surface coordinates, clipped

FontInstance& dc_font(const Dc& dc);
const Brush* dc_brush(const Dc& dc);
const Pen* dc_pen(const Dc& dc);
const Palette* dc_palette(const Dc& dc);

// Draws a run of cp1252 text with its cell's top-left at (x, y) in logical coordinates, in
// the DC's text colour, limited to the DC's clip and, when given, to limit (logical).
// Returns the run's width.
int draw_glyphs(Dc& dc, int x, int y, std::string_view text, const RECT* limit,
                const int16_t* dx = nullptr);
// Underlines the pixels x..x+width of the text cell whose top is y.
void draw_underline(Dc& dc, int x, int y, int width, const RECT* limit);

} // namespace gdi::detail

namespace gdi::detail {

// A ternary raster operation on 24-bit colours: bit (p<<2 | s<<1 | d) of the operation's
// code byte gives each result bit.
inline uint32_t apply_rop3(DWORD rop, uint32_t pattern, uint32_t source, uint32_t dest) {
    unsigned code = (rop >> 16) & 0xFF;
    switch (code) {
    case 0xCC:
        return source;
    case 0xF0:
        return pattern;
    case 0x00:
        return 0;
    case 0xFF:
        return 0xFFFFFF;
    default:
        break;
    }
    uint32_t result = 0;
    for (unsigned index = 0; index < 8; ++index) {
        if (!((code >> index) & 1))
            continue;
        uint32_t p = (index & 4) ? pattern : ~pattern;
        uint32_t s = (index & 2) ? source : ~source;
        uint32_t d = (index & 1) ? dest : ~dest;
        result |= p & s & d;
    }
    return result & 0xFFFFFF;
}

// How this DC paints the brush of a handle, which may also be a system colour index + 1 (as
// a class background names one): solid, or dithered where the display lacks its colour;
// false for a hollow or unknown brush.
bool brush_ink(const Dc& dc, HBRUSH brush, BrushInk& ink);

} // namespace gdi::detail
