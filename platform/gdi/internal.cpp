// Colour resolution, clipped filling and glyph drawing shared by the drawing calls.
#include "gdi/internal.h"

namespace gdi::detail {

Dc* lookup_dc(HDC handle) {
    if (!has_gdi() || !handle)
        return nullptr;
    return gdi().dc(handle);
}

const Palette* dc_palette(const Dc& dc) {
    const Palette* p = gdi().objects().get<Palette>(dc.attr.palette);
    return p ? p : gdi().objects().get<Palette>(gdi().stock_object(DEFAULT_PALETTE));
}

uint32_t resolve_color(const Dc& dc, COLORREF color) {
    if ((color >> 24) == 0x01) {
        const Palette* p = dc_palette(dc);
        size_t index = color & 0xFFFF;
        if (!p || index >= p->entries.size())
            index = 0;
        const PALETTEENTRY e = p && !p->entries.empty() ? p->entries[index] : PALETTEENTRY{};
        color = RGB(e.peRed, e.peGreen, e.peBlue);
    }
    // A true-colour screen shows a palette-relative RGB as it is.
    uint32_t pixel = gdi().to_pixel(color & 0xFFFFFF);
    if (dc.memory) {
        const Bitmap* b = gdi().objects().get<Bitmap>(dc.attr.bitmap);
        if (b && b->monochrome()) {
            uint32_t r = pixel >> 16, g = (pixel >> 8) & 0xFF, bl = pixel & 0xFF;
            pixel = (r * 299 + g * 587 + bl * 114) >= 128 * 1000 ? 0xFFFFFF : 0x000000;
        }
    }
    return pixel;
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

void put_pixel(Dc& dc, int x, int y, uint32_t pixel) {
    if (in_clip(dc, x, y))
        dc.target->row(y)[x] = pixel;
}

FontInstance& dc_font(const Dc& dc) {
    const Font* f = gdi().objects().get<Font>(dc.attr.font);
    if (!f)
        f = gdi().objects().get<Font>(gdi().stock_object(SYSTEM_FONT));
    return *f->instance;
}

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
        const Glyph& g = font.glyph(static_cast<unsigned char>(text[i]));
        for (int gy = 0; gy < g.height; ++gy) {
            int ly = baseline - g.top + gy;
            for (int gx = 0; gx < g.width; ++gx) {
                if (!g.ink[static_cast<size_t>(gy) * g.width + gx])
                    continue;
                int lx = pen + g.left + gx;
                if (in_limit(limit, lx, ly))
                    put_pixel(dc, lx + dc.origin.x, ly + dc.origin.y, ink);
            }
        }
        pen += dx ? dx[i] : g.advance;
    }
    return pen - x;
}

void draw_underline(Dc& dc, int x, int y, int width, const RECT* limit) {
    FontInstance& font = dc_font(dc);
    uint32_t ink = resolve_color(dc, dc.attr.text_color);
    int ly = y + font.ascent() + 1;
    if (ly >= y + font.height())
        ly = y + font.height() - 1;
    for (int lx = x; lx < x + width; ++lx)
        if (in_limit(limit, lx, ly))
            put_pixel(dc, lx + dc.origin.x, ly + dc.origin.y, ink);
}

} // namespace gdi::detail
