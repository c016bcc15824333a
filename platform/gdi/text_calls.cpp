// Text output and measurement in the selected font.
#include <cstdio>
#include <cstring>

#include "gdi/internal.h"

using namespace gdi;
using namespace gdi::detail;

namespace {

// Draws and measures text with the font and attributes held in a DC. TextOut goes through
// ExtTextOut and GetTextExtent through GetTextExtentPoint, so placement and measuring are each
// written once. Sizes come from the font instance, while underline, italic, strike-out and the
// face name come from the selected font object. A DC handle that cannot be looked up gives FALSE
// or 0.
const Font* selected_font(const Dc& dc) {
    return gdi::gdi().objects().get<Font>(dc.attr.font);
}

std::string_view text_of(LPCSTR text, int count) {
    // The view refers to the caller's characters without copying them and stops at count, so the
    // text needs no terminating zero.
    if (!text || count <= 0)
        return {};
    return std::string_view(text, static_cast<size_t>(count));
}

} // namespace

BOOL ExtTextOut(HDC dc_handle, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                UINT count, const int16_t* dx) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc)
        return FALSE;
    std::string_view run = text_of(text, static_cast<int>(count));
    FontInstance& font = dc_font(*dc);
    uint32_t background = resolve_color(*dc, dc->attr.bk_color);
    const RECT* limit = (options & ETO_CLIPPED) && rect ? rect : nullptr;
    // Runs whether or not there is text, so an empty string can be used just to fill a rectangle.
    if ((options & ETO_OPAQUE) && rect)
        fill_device(*dc, to_device(*dc, rect->left, rect->top, rect->right, rect->bottom),
                    background);
    // Given dx, the width is the sum of its advances, so it must hold one entry for each
    // character.
    int width = 0;
    if (dx)
        for (size_t i = 0; i < run.size(); ++i)
            width += dx[i];
    else
        width = font.text_width(run);
    // The reference point is where the alignment says it lies on the text's cell.
    UINT align = dc->attr.text_align;
    // The DC's current position replaces the x and y passed in.
    if (align & TA_UPDATECP) {
        x = dc->attr.position.x;
        y = dc->attr.position.y;
    }
    // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so the wider
    // value has to be compared in full and tested first. Afterwards (x, y) is the top left of the
    // text's cell.
    if ((align & TA_CENTER) == TA_CENTER)
        x -= width / 2;
    else if (align & TA_RIGHT)
        x -= width;
    if ((align & TA_BASELINE) == TA_BASELINE)
        y -= font.ascent();
    else if (align & TA_BOTTOM)
        y -= font.height();
    if (align & TA_UPDATECP) {
        // For text 30 wide at position 100, left alignment moves on to 130, right alignment back
        // to 70, and centred text stays at 100.
        int moved = (align & TA_CENTER) == TA_CENTER ? 0 : (align & TA_RIGHT) ? -width : width;
        dc->attr.position.x = static_cast<int16_t>(dc->attr.position.x + moved);
    }
    if (dc->attr.bk_mode == OPAQUE && !run.empty()) {
        // The cell is painted before the glyphs, or it would cover them. With ETO_CLIPPED it is
        // cut to the rectangle in device coordinates, as fill_device works in those.
        DeviceRect cell = to_device(*dc, x, y, x + width, y + font.height());
        if (limit) {
            DeviceRect l = to_device(*dc, limit->left, limit->top, limit->right, limit->bottom);
            cell = {std::max(cell.left, l.left), std::max(cell.top, l.top),
                    std::min(cell.right, l.right), std::min(cell.bottom, l.bottom)};
        }
        fill_device(*dc, cell, background);
    }
    draw_glyphs(*dc, x, y, run, limit, dx);
    const Font* f = selected_font(*dc);
    if (f && f->log.lfUnderline)
        draw_underline(*dc, x, y, width, limit);
    return TRUE;
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
    // A negative count becomes 0 and draws no characters.
    return ExtTextOut(dc, x, y, 0, nullptr, text, count < 0 ? 0 : static_cast<UINT>(count),
                      nullptr);
}

UINT SetTextAlign(HDC dc_handle, UINT align) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc)
        return 0;
    // A result of 0 is ambiguous: it is also the value of the default alignment, left and top.
    UINT previous = dc->attr.text_align;
    dc->attr.text_align = align;
    return previous;
}

UINT GetTextAlign(HDC dc_handle) {
    Dc* dc = lookup_dc(dc_handle);
    return dc ? dc->attr.text_align : 0;
}

BOOL GetTextExtentPoint(HDC dc_handle, LPCSTR text, int count, SIZE* size) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc || !size)
        return FALSE;
    FontInstance& font = dc_font(*dc);
    // Measures with the font's own advances, so text drawn with a dx array can have a different
    // width.
    size->cx = static_cast<int16_t>(font.text_width(text_of(text, count)));
    size->cy = static_cast<int16_t>(font.height());
    return TRUE;
}

DWORD GetTextExtent(HDC dc, LPCSTR text, int count) {
    SIZE size{0, 0};
    if (!GetTextExtentPoint(dc, text, count, &size))
        return 0;
    // Width goes in the low word and height in the high word: 30 by 16 gives 0x0010001E.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(size.cx), static_cast<WORD>(size.cy)));
}

BOOL GetTextMetrics(HDC dc_handle, TEXTMETRIC* tm) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc || !tm)
        return FALSE;
    FontInstance& font = dc_font(*dc);
    const Font* f = selected_font(*dc);
    *tm = TEXTMETRIC{};
    tm->tmHeight = static_cast<int16_t>(font.height());
    tm->tmAscent = static_cast<int16_t>(font.ascent());
    tm->tmDescent = static_cast<int16_t>(font.descent());
    tm->tmInternalLeading = static_cast<int16_t>(font.internal_leading());
    tm->tmExternalLeading = 0;
    tm->tmAveCharWidth = static_cast<int16_t>(font.average_width());
    tm->tmMaxCharWidth = static_cast<int16_t>(font.max_width());
    tm->tmWeight = static_cast<int16_t>(font.bold() ? FW_BOLD : FW_NORMAL);
    // The style flags repeat what the selected font asked for and are 0 when no font object is
    // found.
    tm->tmItalic = f ? f->log.lfItalic : 0;
    tm->tmUnderlined = f ? f->log.lfUnderline : 0;
    tm->tmStruckOut = f ? f->log.lfStrikeOut : 0;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x80;
    tm->tmBreakChar = 0x20;
    // The low bit set means variable pitch in TEXTMETRIC (the reverse of LOGFONT's sense).
    tm->tmPitchAndFamily = FF_SWISS | 0x01;
    tm->tmCharSet = ANSI_CHARSET;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    return TRUE;
}

int GetTextFace(HDC dc_handle, int size, LPSTR face) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc || !face || size <= 0)
        return 0;
    const Font* f = selected_font(*dc);
    const char* name = f ? f->log.lfFaceName : "System";
    // Cuts a long name and still terminates it: a size of 4 turns "System" into "Sys", and the
    // result is 3, the length without the terminating zero.
    std::snprintf(face, static_cast<size_t>(size), "%s", name);
    return static_cast<int>(std::strlen(face));
}
