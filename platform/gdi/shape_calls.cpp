// Rectangles, lines and single pixels.
#include <cstdlib>

#include "gdi/internal.h"

using namespace gdi;
using namespace gdi::detail;

namespace {

// Draws rectangles, lines and single pixels on the surface of a DC. The public calls look up the
// DC first; those that touch pixels then shift the caller's coordinates to the surface with
// to_device or the DC's origin. Ink comes from a brush through brush_ink or from a colour through
// resolve_color. Filled shapes go through fill_device, while code that writes pixels itself first
// limits them with clip_rect or in_clip. MoveTo and LineTo share the current position in the DC's
// attributes.
void invert_pixel(Dc& dc, int x, int y) {
    if (in_clip(dc, x, y)) {
        uint32_t& pixel = dc.target->row(y)[x];
        pixel = gdi::gdi().colors().invert(pixel);
    }
}

// Whether pixel n of a line in this style is drawn with the pen (else it is a gap).
bool pen_on(int style, int n) {
    // The pattern repeats by the remainder of n. A dash is 18 pixels on and 6 off; a dot is 3 on
    // and 3 off. Dash-dot therefore repeats every 30 pixels, with 18 to 23 and 27 to 29 as gaps,
    // and dash-dot-dot every 36. Other styles draw without gaps.
    switch (style) {
    case PS_DASH:
        return n % 24 < 18;
    case PS_DOT:
        return n % 6 < 3;
    case PS_DASHDOT:
        return n % 30 < 18 || (n % 30 >= 24 && n % 30 < 27);
    case PS_DASHDOTDOT:
        return n % 36 < 18 || (n % 36 >= 24 && n % 36 < 27) || (n % 36 >= 30 && n % 36 < 33);
    default:
        return true;
    }
}

} // namespace

int FillRect(HDC dc_handle, const RECT* rect, HBRUSH brush) {
    Dc* dc = lookup_dc(dc_handle);
    BrushInk ink;
    if (!dc || !rect || !brush_ink(*dc, brush, ink))
        return 0;
    fill_device(*dc, to_device(*dc, rect->left, rect->top, rect->right, rect->bottom), ink);
    return 1;
}

int FrameRect(HDC dc_handle, const RECT* rect, HBRUSH brush) {
    Dc* dc = lookup_dc(dc_handle);
    BrushInk pixel;
    if (!dc || !rect || !brush_ink(*dc, brush, pixel))
        return 0;
    DeviceRect r = to_device(*dc, rect->left, rect->top, rect->right, rect->bottom);
    // An empty rectangle counts as success but draws nothing; without this test the edges below
    // would still mark pixels outside it.
    if (r.empty())
        return 1;
    // The frame is one pixel thick and lies inside the rectangle. The strips overlap at the
    // corners, which does no harm because they all use the same ink.
    fill_device(*dc, {r.left, r.top, r.right, r.top + 1}, pixel);
    fill_device(*dc, {r.left, r.bottom - 1, r.right, r.bottom}, pixel);
    fill_device(*dc, {r.left, r.top, r.left + 1, r.bottom}, pixel);
    fill_device(*dc, {r.right - 1, r.top, r.right, r.bottom}, pixel);
    return 1;
}

void InvertRect(HDC dc_handle, const RECT* rect) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc || !rect)
        return;
    // The loops write to the rows directly, so the rectangle has to be clipped before them.
    DeviceRect r = clip_rect(*dc, to_device(*dc, rect->left, rect->top, rect->right, rect->bottom));
    const DisplayColors& colors = gdi::gdi().colors();
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            dc->target->row(y)[x] = colors.invert(dc->target->row(y)[x]);
}

void DrawFocusRect(HDC dc_handle, const RECT* rect) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc || !rect)
        return;
    DeviceRect r = to_device(*dc, rect->left, rect->top, rect->right, rect->bottom);
    if (r.empty())
        return;
    // Dots on alternate pixels of a screen-aligned checkerboard, so that drawing the same
    // rectangle again removes it.
    auto dot = [&](int x, int y) {
        // The test uses surface coordinates, not the distance from the corner, so rectangles that
        // overlap agree on which pixels carry dots.
        if (((x + y) & 1) == 0)
            invert_pixel(*dc, x, y);
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        // In a rectangle one pixel high the top and bottom rows are the same; inverting it twice
        // would erase the dots. The side columns have the same guard for a width of one.
        if (r.bottom - 1 > r.top)
            dot(x, r.bottom - 1);
    }
    // The corners were done with the rows above, so the columns leave them out; a second inversion
    // would undo them.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left)
            dot(r.right - 1, y);
    }
}

BOOL Rectangle(HDC dc_handle, int left, int top, int right, int bottom) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc)
        return FALSE;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    DeviceRect r = to_device(*dc, left, top, right, bottom);
    const Pen* pen = dc_pen(*dc);
    // A missing or null pen counts as width 0, so the fill below reaches the edges and no border
    // is drawn.
    int width = pen && pen->style != PS_NULL ? pen->width : 0;
    BrushInk fill;
    // The fill is inset by the pen width and the border lies inside the rectangle. For 0,0,10,10
    // and a pen of width 1, the fill covers 1 to 8 and the border takes 0 and 9 each way.
    if (brush_ink(*dc, dc->attr.brush, fill))
        fill_device(*dc, {r.left + width, r.top + width, r.right - width, r.bottom - width}, fill);
    if (width > 0) {
        uint32_t ink = resolve_color(*dc, pen->color);
        fill_device(*dc, {r.left, r.top, r.right, r.top + width}, ink);
        fill_device(*dc, {r.left, r.bottom - width, r.right, r.bottom}, ink);
        fill_device(*dc, {r.left, r.top, r.left + width, r.bottom}, ink);
        fill_device(*dc, {r.right - width, r.top, r.right, r.bottom}, ink);
    }
    return TRUE;
}

BOOL PatBlt(HDC dc_handle, int x, int y, int width, int height, DWORD rop) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc)
        return FALSE;
    BrushInk pattern;
    // Some raster operations do not use the brush, so having no brush ink does not end the call; 0
    // stands in for the pattern.
    if (!brush_ink(*dc, dc->attr.brush, pattern))
        pattern = BrushInk::of(0);
    // A negative extent reaches back from the start: x = 10 with width -4 becomes x = 6 with width
    // 4, covering pixels 6 to 9.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    DeviceRect r = clip_rect(*dc, to_device(*dc, x, y, x + width, y + height));
    const DisplayColors& colors = gdi::gdi().colors();
    // The operation's index is in bits 16 to 23 of the code: PATCOPY, 0x00F00021, gives 0xF0.
    // There is no source bitmap, so raster gets 0 for the source.
    const unsigned code = (rop >> 16) & 0xFF;
    for (int py = r.top; py < r.bottom; ++py) {
        uint32_t* row = dc->target->row(py);
        for (int px = r.left; px < r.right; ++px)
            row[px] = colors.raster(code, pattern.at(px, py), 0, row[px]);
    }
    return TRUE;
}

DWORD MoveTo(HDC dc_handle, int x, int y) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc)
        return 0;
    POINT previous = dc->attr.position;
    dc->attr.position = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    // The old position is returned with x in the low word and y in the high word.
    return static_cast<DWORD>(
        MAKELONG(static_cast<WORD>(previous.x), static_cast<WORD>(previous.y)));
}

BOOL LineTo(HDC dc_handle, int x, int y) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc)
        return FALSE;
    int x0 = dc->attr.position.x, y0 = dc->attr.position.y;
    // The position moves before the pen is checked, so a line with a null pen still sets where the
    // next one starts.
    dc->attr.position = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    const Pen* pen = dc_pen(*dc);
    if (!pen || pen->style == PS_NULL)
        return TRUE;
    uint32_t ink = resolve_color(*dc, pen->color);
    uint32_t gap = resolve_color(*dc, dc->attr.bk_color);
    bool fill_gaps = dc->attr.bk_mode == OPAQUE;
    // The pen is a square around each point: width 3 reaches one pixel to either side, while width
    // 2 covers the point and the next pixel right and down.
    int half = (pen->width - 1) / 2;
    // Bresenham's method: err tracks the distance from the true line, and each step moves in x, y
    // or both. From 0,0 to 3,1, err starts at 3 - 1 = 2 and the points drawn are 0,0, then 1,0,
    // then 2,1. A line that ends where it starts draws nothing.
    int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    // The last point is not drawn, so that joined lines do not draw a pixel twice.
    for (int n = 0; x0 != x || y0 != y; ++n) {
        bool on = pen_on(pen->style, n);
        if (on || fill_gaps) {
            DeviceRect dot = to_device(*dc, x0 - half, y0 - half, x0 - half + pen->width,
                                       y0 - half + pen->width);
            fill_device(*dc, dot, on ? ink : gap);
        }
        // Both tests use the same e2, taken before err changes, so one pass can step diagonally.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    return TRUE;
}

COLORREF SetPixel(HDC dc_handle, int x, int y, COLORREF color) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc)
        return 0xFFFFFFFFu;
    int dx = x + dc->origin.x, dy = y + dc->origin.y;
    if (!in_clip(*dc, dx, dy))
        return 0xFFFFFFFFu;
    uint32_t pixel = resolve_color(*dc, color);
    dc->target->row(dy)[dx] = pixel;
    // The result is converted from the stored pixel, so it can differ from the colour asked for
    // when the display cannot show that colour exactly.
    return Gdi::to_colorref(pixel);
}

COLORREF GetPixel(HDC dc_handle, int x, int y) {
    Dc* dc = lookup_dc(dc_handle);
    if (!dc)
        return 0xFFFFFFFFu;
    int dx = x + dc->origin.x, dy = y + dc->origin.y;
    // A point outside the clip cannot be read, even if it lies on the surface.
    if (!in_clip(*dc, dx, dy))
        return 0xFFFFFFFFu;
    return Gdi::to_colorref(dc->target->row(dy)[dx]);
}
