// Creating, selecting, describing and deleting brushes, pens, fonts and bitmaps.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "gdi/internal.h"

using namespace gdi;
using gdi::detail::lookup_dc;

namespace {

// Makes, selects, describes and deletes the drawing objects that handles name. The creating calls
// build a Brush, Pen or Font value and give it to the object table, which returns its handle.
// SelectObject stores that handle in the DC's attribute for its type and moves the selection
// counts with hold and drop. DeleteObject refuses while an object's count is above zero, so a
// caller selects the previous object back before deleting its own. GetObject copies a description
// out through copy_out.
bool face_is(const char* face, const char* name) {
    for (; *face && *name; ++face, ++name)
        if (std::tolower(static_cast<unsigned char>(*face)) !=
            std::tolower(static_cast<unsigned char>(*name)))
            return false;
    return *face == *name;
}

// With no buffer this returns the full size, so a caller can ask how much room to provide.
// Otherwise it copies what fits and returns that many bytes: a two-byte value gives 2 for size 10
// and 1 for size 1.
template <typename T>
int copy_out(const T& value, int size, void* buffer) {
    if (!buffer)
        return static_cast<int>(sizeof(T));
    if (size <= 0)
        return 0;
    int n = std::min<int>(size, static_cast<int>(sizeof(T)));
    std::memcpy(buffer, &value, static_cast<size_t>(n));
    return n;
}

} // namespace

HGDIOBJ GetStockObject(int object) {
    if (!has_gdi() || object == 9)
        return 0;
    return gdi::gdi().stock_object(object);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    if (!has_gdi())
        return 0;
    return gdi::gdi().objects().add(Brush{false, color});
}

HPEN CreatePen(int style, int width, COLORREF color) {
    if (!has_gdi() || style < PS_SOLID || style > PS_INSIDEFRAME)
        return 0;
    // LineTo and Rectangle use the width as a pixel count, so 0 or a negative width is raised to
    // 1; otherwise the pen would leave no mark.
    return gdi::gdi().objects().add(Pen{style, width < 1 ? 1 : width, color});
}

HFONT CreateFontIndirect(const LOGFONT* log) {
    if (!has_gdi() || !log)
        return 0;
    FontEngine& fonts = gdi::gdi().fonts();
    // Every face is drawn with the one sans-serif; the System faces are bold by design.
    bool system = face_is(log->lfFaceName, "System") || face_is(log->lfFaceName, "Fixedsys");
    bool bold = log->lfWeight >= FW_SEMIBOLD || system;
    int size;
    // The sign of lfHeight picks its meaning: -12 gives size 12 directly, while 16 is a cell
    // height that has to be converted. Zero takes a default, a 16-high cell for the system faces
    // and size 11 for the others.
    if (log->lfHeight < 0)
        size = -log->lfHeight; // the em height, as a point size gives it
    else if (log->lfHeight > 0)
        size = fonts.pixel_size_for_cell(bold, log->lfHeight);
    else
        size = system ? fonts.pixel_size_for_cell(true, 16) : 11;
    Font font;
    // The request is kept for GetObject to return. Only the height, weight and face test choose
    // the instance, so italic or escapement is recorded here without affecting that choice.
    font.log = *log;
    font.log.lfFaceName[LF_FACESIZE - 1] = '\0';
    font.instance = &fonts.instance(bold, size);
    return gdi::gdi().objects().add(std::move(font));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strike_out, BYTE char_set, BYTE output_precision,
                 BYTE clip_precision, BYTE quality, BYTE pitch_and_family, LPCSTR face) {
    LOGFONT lf{};
    lf.lfHeight = static_cast<int16_t>(height);
    lf.lfWidth = static_cast<int16_t>(width);
    lf.lfEscapement = static_cast<int16_t>(escapement);
    lf.lfOrientation = static_cast<int16_t>(orientation);
    lf.lfWeight = static_cast<int16_t>(weight);
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strike_out;
    lf.lfCharSet = char_set;
    lf.lfOutPrecision = output_precision;
    lf.lfClipPrecision = clip_precision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitch_and_family;
    // A null face becomes an empty name, and a name too long for the field is cut with its
    // terminator kept.
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face ? face : "");
    return CreateFontIndirect(&lf);
}

HGDIOBJ SelectObject(HDC dc_handle, HGDIOBJ object) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc)
        return 0;
    Gdi& g = gdi::gdi();
    GdiObject* o = g.objects().find(object);
    if (!o)
        return 0;
    HGDIOBJ* slot = nullptr;
    if (std::holds_alternative<Brush>(o->data))
        slot = &dc->attr.brush;
    else if (std::holds_alternative<Pen>(o->data))
        slot = &dc->attr.pen;
    else if (std::holds_alternative<Font>(o->data))
        slot = &dc->attr.font;
    else if (auto* bitmap = std::get_if<Bitmap>(&o->data)) {
        // Only a memory DC draws into a bitmap, and a bitmap is in one DC at a time.
        bool shared = !o->stock && o->selected > 0 && dc->attr.bitmap != object;
        // Selecting a bitmap again into the DC that already holds it passes, because shared
        // compares with this DC's own handle.
        if (!dc->memory || shared)
            return 0;
        slot = &dc->attr.bitmap;
        // Drawing now goes to the bitmap's surface, so both clips restart at its full area: a
        // 32x20 bitmap gives 0,0,32,20. A narrower clip set for the previous bitmap is lost.
        dc->target = bitmap->surface.get();
        dc->base_clip = gdi::make_rect(0, 0, dc->target->width(), dc->target->height());
        dc->attr.clip = dc->base_clip;
    } else {
        return 0; // palettes go through SelectPalette
    }
    HGDIOBJ previous = *slot;
    // Hold comes before drop so that reselecting the current object does not let its count dip in
    // between.
    g.hold(object);
    g.drop(previous);
    *slot = object;
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    if (!has_gdi())
        return FALSE;
    GdiObject* o = gdi::gdi().objects().find(object);
    if (!o)
        return FALSE;
    if (o->stock)
        return TRUE; // stock objects are never deleted; asking is harmless
    if (o->selected > 0)
        return FALSE; // still selected into a DC
    return gdi::gdi().objects().remove(object) ? TRUE : FALSE;
}

int GetObject(HGDIOBJ object, int size, void* buffer) {
    if (!has_gdi())
        return 0;
    GdiObject* o = gdi::gdi().objects().find(object);
    if (!o)
        return 0;
    if (auto* b = std::get_if<Brush>(&o->data)) {
        LOGBRUSH lb{b->hollow ? BS_NULL : BS_SOLID, b->color, 0};
        return copy_out(lb, size, buffer);
    }
    if (auto* p = std::get_if<Pen>(&o->data)) {
        LOGPEN lp{static_cast<UINT>(p->style), POINT{static_cast<int16_t>(p->width), 0}, p->color};
        return copy_out(lp, size, buffer);
    }
    if (auto* f = std::get_if<Font>(&o->data))
        return copy_out(f->log, size, buffer);
    if (auto* b = std::get_if<Bitmap>(&o->data)) {
        BITMAP bm{};
        bm.bmType = 0;
        bm.bmWidth = static_cast<int16_t>(b->surface->width());
        bm.bmHeight = static_cast<int16_t>(b->surface->height());
        // Rows are rounded up to whole 16-bit words: 17 pixels of 1 bit give (17 + 15) / 16 * 2 =
        // 4 bytes.
        bm.bmWidthBytes = static_cast<int16_t>((b->surface->width() * b->bits_pixel + 15) / 16 * 2);
        bm.bmPlanes = static_cast<BYTE>(b->planes);
        bm.bmBitsPixel = static_cast<BYTE>(b->bits_pixel);
        bm.bmBits = nullptr;
        return copy_out(bm, size, buffer);
    }
    if (auto* p = std::get_if<Palette>(&o->data)) {
        // A palette is described by its entry count alone, not by its colours.
        WORD count = static_cast<WORD>(p->entries.size());
        return copy_out(count, size, buffer);
    }
    return 0;
}
