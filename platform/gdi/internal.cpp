// Colour resolution, clipped filling and glyph drawing shared by the drawing calls.
#include "gdi/internal.h"

namespace gdi::detail {

// Turns handles and COLORREFs into pixel values and writes them into a DC's surface. A caller gets
// its Dc from lookup_dc, has resolve_color or brush_ink choose the pixels through the selected
// palette and the display's colours, and passes them to fill_device or put_pixel, which cut to the
// DC's clip. Text works in logical coordinates and adds the DC's origin only at the last step. The
// clip must lie within the surface, since nothing else guards the row writes.
Dc* lookup_dc(HDC handle) {
    if (!has_gdi() || !handle)
        return nullptr;
    return gdi().dc(handle);
}

const Palette* dc_palette(const Dc& dc) {
    const Palette* p = gdi().objects().get<Palette>(dc.attr.palette);
    return p ? p : gdi().objects().get<Palette>(gdi().stock_object(DEFAULT_PALETTE));
}

namespace {

// Only a memory DC with a monochrome bitmap selected counts; for other DCs the pixel chosen by the
// display's colours stands.
bool draws_monochrome(const Dc& dc) {
    if (!dc.memory)
        return false;
    const Bitmap* b = gdi().objects().get<Bitmap>(dc.attr.bitmap);
    return b && b->monochrome();
}

uint32_t black_or_white(uint32_t pixel) {
    uint32_t r = pixel >> 16, g = (pixel >> 8) & 0xFF, bl = pixel & 0xFF;
    // The weights add up to 1000, so the threshold is a brightness of 128. Pure green gives 255 *
    // 587 = 149685 and turns white; pure red gives 76245 and turns black.
    return (r * 299 + g * 587 + bl * 114) >= 128 * 1000 ? 0xFFFFFF : 0x000000;
}

uint32_t rgb_of(const PALETTEENTRY& e) {
    return (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
}

} // namespace

size_t nearest_entry(const Palette& palette, COLORREF color) {
    size_t best = 0;
    // -1 means nothing has been compared yet. An empty palette yields 0, which is no valid entry,
    // so resolve_color checks for that first.
    long best_distance = -1;
    for (size_t i = 0; i < palette.entries.size(); ++i) {
        const PALETTEENTRY& e = palette.entries[i];
        long dr = e.peRed - GetRValue(color), dg = e.peGreen - GetGValue(color),
             db = e.peBlue - GetBValue(color);
        long distance = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return best;
}

uint32_t resolve_color(const Dc& dc, COLORREF color) {
    const DisplayColors& colors = gdi().colors();
    uint32_t pixel = 0;
    // The high byte tells the kinds of colour apart: 0x01000005 is entry 5 of the palette,
    // 0x020000FF the entry nearest to red, and others are taken as plain RGB.
    const Palette* p = (color >> 24) == 0x01 || (color >> 24) == 0x02 ? dc_palette(dc) : nullptr;
    if (p && !p->entries.empty()) {
        // A palette colour is the selected palette's entry, shown as near as the hardware
        // holds it: exactly, once the palette is realised on a palette device.
        size_t index = color & 0xFFFF;
        if ((color >> 24) == 0x02)
            index = nearest_entry(*p, color & 0xFFFFFF);
        // An index past the end of the palette shows entry 0.
        if (index >= p->entries.size())
            index = 0;
        pixel = colors.nearest(rgb_of(p->entries[index]));
    } else {
        pixel = colors.solid(Gdi::rgb_of(color));
    }
    return draws_monochrome(dc) ? black_or_white(pixel) : pixel;
}

bool brush_ink(const Dc& dc, HBRUSH brush, BrushInk& ink) {
    COLORREF color = 0;
    // Small values are system colours before they are handles: 6 means index 5, COLOR_WINDOW. On a
    // false return ink is left untouched.
    if (brush >= 1 && brush <= system_color_count) {
        color = gdi().sys_color(brush - 1);
    } else {
        const Brush* b = gdi().objects().get<Brush>(brush);
        if (!b || b->hollow)
            return false;
        color = b->color;
    }
    // Palette colours and monochrome bitmaps always get a solid ink; only plain RGB on other DCs
    // may come out as a pattern.
    if ((color >> 24) != 0 || draws_monochrome(dc))
        ink = BrushInk::of(resolve_color(dc, color));
    else
        ink = gdi().colors().brush(Gdi::rgb_of(color));
    return true;
}

void fill_device(Dc& dc, DeviceRect r, uint32_t pixel) {
    r = clip_rect(dc, r);
    if (r.empty())
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* row = dc.target->row(y);
        for (int x = r.left; x < r.right; ++x)
            row[x] = pixel;
    }
}

void fill_device(Dc& dc, DeviceRect r, const BrushInk& ink) {
    if (ink.solid) {
        fill_device(dc, r, ink.cells[0]);
        return;
    }
    r = clip_rect(dc, r);
    if (r.empty())
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* row = dc.target->row(y);
        // The pattern is looked up by surface position, not from the rectangle's corner, so
        // neighbouring fills join without a seam.
        for (int x = r.left; x < r.right; ++x)
            row[x] = ink.at(x, y);
    }
}

void put_pixel(Dc& dc, int x, int y, uint32_t pixel) {
    if (in_clip(dc, x, y))
        dc.target->row(y)[x] = pixel;
}

FontInstance& dc_font(const Dc& dc) {
    const Font* f = gdi().objects().get<Font>(dc.attr.font);
    // The system font is stock and cannot be removed, so there is an instance to return even when
    // the DC's font is gone.
    if (!f)
        f = gdi().objects().get<Font>(gdi().stock_object(SYSTEM_FONT));
    return *f->instance;
}

// There is no fallback here, unlike dc_font: the result is null when the handle names no brush.
const Brush* dc_brush(const Dc& dc) {
    return gdi().objects().get<Brush>(dc.attr.brush);
}

const Pen* dc_pen(const Dc& dc) {
    return gdi().objects().get<Pen>(dc.attr.pen);
}

static bool in_limit(const RECT* limit, int x, int y) {
    return !limit || (x >= limit->left && x < limit->right && y >= limit->top && y < limit->bottom);
}

int draw_glyphs(Dc& dc, int x, int y, std::string_view text, const RECT* limit, const int16_t* dx) {
    FontInstance& font = dc_font(dc);
    uint32_t ink = resolve_color(dc, dc.attr.text_color);
    int baseline = y + font.ascent();
    int pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
        // Without the cast, characters from 0x80 up could become negative where char is signed.
        const Glyph& g = font.glyph(static_cast<unsigned char>(text[i]));
        for (int gy = 0; gy < g.height; ++gy) {
            // With y = 10, an ascent of 13 and a glyph top of 9, the baseline is 23 and the
            // glyph's first row lands on 14.
            int ly = baseline - g.top + gy;
            for (int gx = 0; gx < g.width; ++gx) {
                if (!g.ink[static_cast<size_t>(gy) * g.width + gx])
                    continue;
                int lx = pen + g.left + gx;
                if (in_limit(limit, lx, ly))
                    put_pixel(dc, lx + dc.origin.x, ly + dc.origin.y, ink);
            }
        }
        // The pen moves on even when the glyph was clipped away, so the returned width is that of
        // the whole run. When dx is given it must have an entry for each character.
        pen += dx ? dx[i] : g.advance;
    }
    return pen - x;
}

void draw_underline(Dc& dc, int x, int y, int width, const RECT* limit) {
    FontInstance& font = dc_font(dc);
    uint32_t ink = resolve_color(dc, dc.attr.text_color);
    int ly = y + font.ascent() + 1;
    // Keeps the line inside the cell: with ascent 13 and height 14 it would fall on row 14, so it
    // moves up to row 13.
    if (ly >= y + font.height())
        ly = y + font.height() - 1;
    for (int lx = x; lx < x + width; ++lx)
        if (in_limit(limit, lx, ly))
            put_pixel(dc, lx + dc.origin.x, ly + dc.origin.y, ink);
}

} // namespace gdi::detail
