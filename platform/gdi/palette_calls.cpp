// Logical palettes. The framebuffer holds true colour, so realising a palette maps nothing
// away: palette colours are drawn exactly.
#include "gdi/internal.h"

using namespace gdi;
using namespace gdi::detail;

HPALETTE CreatePalette(const LOGPALETTE* log) {
    if (!has_gdi() || !log || log->palNumEntries == 0)
        return 0;
    Palette p;
    p.entries.assign(log->palPalEntry, log->palPalEntry + log->palNumEntries);
    return gdi::gdi().objects().add(std::move(p));
}

HPALETTE SelectPalette(HDC dc_handle, HPALETTE palette, BOOL) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc || !gdi::gdi().objects().get<Palette>(palette))
        return 0;
    HPALETTE previous = dc->attr.palette;
    gdi::gdi().hold(palette);
    gdi::gdi().drop(previous);
    dc->attr.palette = palette;
    return previous;
}

UINT RealizePalette(HDC dc_handle) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc || dc->attr.palette == gdi::gdi().stock_object(DEFAULT_PALETTE))
        return 0;
    const Palette* p = dc_palette(*dc);
    return p ? static_cast<UINT>(p->entries.size()) : 0;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    if (!has_gdi())
        return 0;
    Palette* p = gdi::gdi().objects().get<Palette>(palette);
    if (!p || start >= p->entries.size())
        return 0;
    UINT n = static_cast<UINT>(std::min<size_t>(count, p->entries.size() - start));
    if (entries)
        for (UINT i = 0; i < n; ++i)
            entries[i] = p->entries[start + i];
    return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
    if (!has_gdi() || !entries)
        return 0;
    Palette* p = gdi::gdi().objects().get<Palette>(palette);
    GdiObject* o = gdi::gdi().objects().find(palette);
    if (!p || o->stock || start >= p->entries.size())
        return 0;
    UINT n = static_cast<UINT>(std::min<size_t>(count, p->entries.size() - start));
    for (UINT i = 0; i < n; ++i)
        p->entries[start + i] = entries[i];
    return n;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
    if (!has_gdi())
        return 0;
    Palette* p = gdi::gdi().objects().get<Palette>(palette);
    if (!p)
        return 0;
    UINT best = 0;
    long best_distance = -1;
    for (size_t i = 0; i < p->entries.size(); ++i) {
        const PALETTEENTRY& e = p->entries[i];
        long dr = e.peRed - GetRValue(color), dg = e.peGreen - GetGValue(color),
             db = e.peBlue - GetBValue(color);
        long distance = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || distance < best_distance) {
            best_distance = distance;
            best = static_cast<UINT>(i);
        }
    }
    return best;
}

COLORREF GetNearestColor(HDC dc_handle, COLORREF color) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc)
        return 0xFFFFFFFFu;
    return Gdi::to_colorref(resolve_color(*dc, color));
}
