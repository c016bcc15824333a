// Logical palettes, and their realisation in the hardware palette of a 256-colour display.
// Other displays have no hardware palette: realising one changes nothing there.
#include "gdi/internal.h"

using namespace gdi;
using namespace gdi::detail;

// Keeps logical palettes as lists of entries in the object table and connects them to a DC and to
// the display's colours. SelectPalette only records the handle and the background flag in the DC;
// RealizePalette later passes the entries and that flag to the display colours. SetPaletteEntries
// changes the stored list alone, so a new realisation is needed to pass the change on. The
// remaining calls read entries back or match a colour.
HPALETTE CreatePalette(const LOGPALETTE* log) {
    if (!has_gdi() || !log || log->palNumEntries == 0)
        return 0;
    Palette p;
    p.entries.assign(log->palPalEntry, log->palPalEntry + log->palNumEntries);
    return gdi::gdi().objects().add(std::move(p));
}

HPALETTE SelectPalette(HDC dc_handle, HPALETTE palette, BOOL force_background) {
    Dc* dc = lookup_dc(dc_handle);
    // The typed lookup turns away unknown handles and handles of other object types alike, so
    // attr.palette is set here only to a real palette.
    if (!dc || !gdi::gdi().objects().get<Palette>(palette))
        return 0;
    HPALETTE previous = dc->attr.palette;
    gdi::gdi().hold(palette);
    gdi::gdi().drop(previous);
    dc->attr.palette = palette;
    dc->attr.palette_background = force_background != FALSE;
    return previous;
}

UINT RealizePalette(HDC dc_handle) {
    Dc* dc = lookup_dc(dc_handle);
    // The default palette is not realised; the call reports 0 changed entries.
    if (!dc || dc->attr.palette == gdi::gdi().stock_object(DEFAULT_PALETTE))
        return 0;
    const Palette* p = dc_palette(*dc);
    if (!p)
        return 0;
    return gdi::gdi().colors().realize(p->entries, dc->attr.palette_background);
}

UINT GetSystemPaletteEntries(HDC dc_handle, UINT start, UINT count, PALETTEENTRY* entries) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc)
        return 0;
    std::span<const uint32_t> hardware = gdi::gdi().colors().hardware();
    if (gdi::gdi().colors().kind() != DisplayKind::Palette || start >= hardware.size())
        return 0;
    // The count is cut to what lies after start: with 256 entries, start 250 and count 20 give 6.
    // The check above keeps the subtraction from wrapping.
    UINT n = static_cast<UINT>(std::min<size_t>(count, hardware.size() - start));
    if (entries)
        for (UINT i = 0; i < n; ++i) {
            // Hardware colours hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
            uint32_t c = hardware[start + i];
            entries[i] = PALETTEENTRY{static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8),
                                      static_cast<BYTE>(c), 0};
        }
    return n;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    if (!has_gdi())
        return 0;
    Palette* p = gdi::gdi().objects().get<Palette>(palette);
    if (!p || start >= p->entries.size())
        return 0;
    UINT n = static_cast<UINT>(std::min<size_t>(count, p->entries.size() - start));
    // Without a buffer nothing is copied, but the cut count is still returned.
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
    // Stock palettes are read-only here. Testing p first also guards o, which is null when the
    // handle is unknown.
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
    // An unknown palette gives 0, which a caller cannot tell from a match at index 0.
    return p ? static_cast<UINT>(nearest_entry(*p, color)) : 0;
}

COLORREF GetNearestColor(HDC dc_handle, COLORREF color) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc)
        return 0xFFFFFFFFu;
    return Gdi::to_colorref(resolve_color(*dc, color));
}
