// Device context calls: the screen's and memory DCs, saved states, attributes, clipping and
// capabilities.
#include "gdi/internal.h"

#include <strings.h>

using namespace gdi;
using gdi::detail::lookup_dc;

namespace {

// Each DC counts one reference to every object its attributes name, and each saved level counts
// its own. A copy of a DcAttributes that is to be kept must pass through here, so that a later
// drop_all takes back exactly what was added.
void hold_all(Gdi& g, const DcAttributes& a) {
    for (HGDIOBJ h : {a.brush, a.pen, a.font, a.palette, a.bitmap})
        g.hold(h);
}

void drop_all(Gdi& g, const DcAttributes& a) {
    for (HGDIOBJ h : {a.brush, a.pen, a.font, a.palette, a.bitmap})
        g.drop(h);
}

} // namespace

// Only the driver name counts: it is matched without regard to case, and the other three arguments
// are ignored. A null or different name gives 0.
HDC CreateDC(LPCSTR driver, LPCSTR, LPCSTR, const void*) {
    if (!has_gdi() || !driver || strcasecmp(driver, "DISPLAY") != 0)
        return 0;
    return create_screen_dc();
}

// A null dc is accepted, but a non-null handle that does not resolve is refused. The given DC is
// only checked: the new one takes nothing from it and starts on the default bitmap, clipped to one
// pixel.
HDC CreateCompatibleDC(HDC dc) {
    if (!has_gdi() || (dc && !lookup_dc(dc)))
        return 0;
    Gdi& g = gdi::gdi();
    Bitmap* first = g.objects().get<Bitmap>(g.default_bitmap());
    HDC h = g.create_dc(*first->surface, POINT{0, 0}, RECT{0, 0, 1, 1});
    Dc* memory = g.dc(h);
    if (!memory)
        return 0;
    memory->memory = true;
    memory->attr.bitmap = g.default_bitmap();
    // The attribute now names the bitmap, so it needs a reference of its own. RestoreDC drops
    // every object in the attributes, the bitmap included, and would otherwise give back one that
    // was never taken.
    g.hold(memory->attr.bitmap);
    return h;
}

BOOL DeleteDC(HDC dc) {
    if (!lookup_dc(dc))
        return FALSE;
    gdi::gdi().release_dc(dc);
    return TRUE;
}

// Pushes a copy of the attributes and returns its level, counted from 1, so that 0 can mean
// failure. The copy needs its own references: an object replaced in the DC afterwards must still
// exist when the level is restored.
int SaveDC(HDC dc_handle) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc)
        return 0;
    hold_all(gdi::gdi(), dc->attr);
    dc->saved.push_back(dc->attr);
    return static_cast<int>(dc->saved.size());
}

// A positive number names a level as SaveDC returned it, a negative one counts back from the
// newest. With three levels saved, -1 gives 3 + 1 - 1 = 3 and -3 gives 1; 0 and -4 fall outside 1
// to 3 and fail before anything has changed.
BOOL RestoreDC(HDC dc_handle, int saved) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc)
        return FALSE;
    int count = static_cast<int>(dc->saved.size());
    int level = saved < 0 ? count + 1 + saved : saved;
    if (level < 1 || level > count)
        return FALSE;
    Gdi& g = gdi::gdi();
    // Restoring a level discards the ones above it.
    while (static_cast<int>(dc->saved.size()) > level) {
        drop_all(g, dc->saved.back());
        dc->saved.pop_back();
    }
    // The current attributes give up their references, then the saved ones move in together with
    // those SaveDC took for them. Hence no hold_all here, and no drop_all for the level popped
    // last.
    drop_all(g, dc->attr);
    dc->attr = dc->saved.back();
    dc->saved.pop_back();
    // The surface drawn on is not among the attributes, so a memory DC must be pointed again at
    // the surface of the bitmap just restored. Otherwise it would go on drawing on the one
    // selected since the save.
    if (dc->memory)
        if (Bitmap* b = g.objects().get<Bitmap>(dc->attr.bitmap))
            dc->target = b->surface.get();
    return TRUE;
}

int GetDeviceCaps(HDC dc_handle, int index) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc)
        return 0;
    Gdi& g = gdi::gdi();
    const DisplayColors& colors = g.colors();
    const bool palette = colors.kind() == DisplayKind::Palette;
    switch (index) {
    case DRIVERVERSION:
        return 0x030A;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        // An inch is 25.4 mm, so the size is width * 25.4 / 96, kept in integers by scaling both
        // by ten. Multiplying first keeps the precision: 640 pixels give 162560 / 960 = 169.
        return g.screen().width() * 254 / 960; // millimetres at 96 dpi
    case VERTSIZE:
        return g.screen().height() * 254 / 960;
    case HORZRES:
        return g.screen().width();
    case VERTRES:
        return g.screen().height();
    case BITSPIXEL:
        return colors.bits_pixel();
    case PLANES:
        return colors.planes();
    case NUMBRUSHES:
    case NUMPENS:
        return g.num_colors() > 0 ? g.num_colors() : -1;
    case NUMFONTS:
        return 0;
    case NUMCOLORS:
        return g.num_colors();
    case ASPECTX:
    case ASPECTY:
        return 10;
    case ASPECTXY:
        // The diagonal of a 10 by 10 pixel, 14.14, cut to an integer.
        return 14;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
               RC_STRETCHDIB | (palette ? RC_PALETTE : 0);
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
        return palette ? 256 : 0;
    // The ten fixed entries at each end of the hardware palette; this must agree with the reserved
    // table in display_colors.cpp.
    case NUMRESERVED:
        return palette ? 20 : 0;
    case COLORRES:
        return 24;
    default:
        return 0;
    }
}

COLORREF SetBkColor(HDC dc_handle, COLORREF color) {
    Dc* dc = lookup_dc(dc_handle);
    // The failure value has a bit set above the 24 bits of an RGB colour, so it differs from
    // black, which is 0.
    if (!dc)
        return 0x80000000u;
    COLORREF previous = dc->attr.bk_color;
    dc->attr.bk_color = color;
    return previous;
}

COLORREF GetBkColor(HDC dc_handle) {
    Dc* dc = lookup_dc(dc_handle);
    return dc ? dc->attr.bk_color : 0;
}

COLORREF SetTextColor(HDC dc_handle, COLORREF color) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc)
        return 0x80000000u;
    COLORREF previous = dc->attr.text_color;
    dc->attr.text_color = color;
    return previous;
}

COLORREF GetTextColor(HDC dc_handle) {
    Dc* dc = lookup_dc(dc_handle);
    return dc ? dc->attr.text_color : 0;
}

int SetBkMode(HDC dc_handle, int mode) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT))
        return 0;
    int previous = dc->attr.bk_mode;
    dc->attr.bk_mode = mode;
    return previous;
}

int GetBkMode(HDC dc_handle) {
    Dc* dc = lookup_dc(dc_handle);
    return dc ? dc->attr.bk_mode : 0;
}

int SetStretchBltMode(HDC dc_handle, int mode) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc)
        return 0;
    int previous = dc->attr.stretch_mode;
    dc->attr.stretch_mode = mode;
    return previous;
}

// The clip only ever shrinks here; a wider one comes back through RestoreDC, as the clip is saved
// with the attributes. The corners are turned into device coordinates first, the form in which
// attr.clip is kept.
int IntersectClipRect(HDC dc_handle, int left, int top, int right, int bottom) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc)
        return ERROR;
    auto r = detail::clip_rect(*dc, detail::to_device(*dc, left, top, right, bottom));
    // An empty intersection is stored as the zero rectangle, whatever corners it came out with.
    dc->attr.clip = r.empty() ? RECT{0, 0, 0, 0} : gdi::make_rect(r.left, r.top, r.right, r.bottom);
    return gdi::is_empty(dc->attr.clip) ? NULLREGION : SIMPLEREGION;
}

int GetClipBox(HDC dc_handle, RECT* rect) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc || !rect)
        return ERROR;
    // The clip is held with the DC's origin added in, so the origin is taken off again for the
    // caller. With the origin at 100 and a clip from 120, left comes out as 20.
    const RECT& c = dc->attr.clip;
    *rect = gdi::make_rect(c.left - dc->origin.x, c.top - dc->origin.y, c.right - dc->origin.x,
                           c.bottom - dc->origin.y);
    return gdi::is_empty(c) ? NULLREGION : SIMPLEREGION;
}

COLORREF GetSysColor(int index) {
    return has_gdi() ? gdi::gdi().sys_color(index) : 0;
}

HBRUSH GetSysColorBrush(int index) {
    return has_gdi() ? gdi::gdi().sys_color_brush(index) : 0;
}

// The arrays run in parallel: colors[i] goes to the element indexes[i]. A count of zero or less
// changes nothing.
void SetSysColors(int count, const int* indexes, const COLORREF* colors) {
    if (!has_gdi() || !indexes || !colors)
        return;
    for (int i = 0; i < count; ++i)
        gdi::gdi().set_sys_color(indexes[i], colors[i]);
}
