// The screen as the user sees it: the desktop, the top-level windows' surfaces in z-order,
// the caret, the outline of a window being moved or sized, and the cursor.
#include "gdi/gdi.h"
#include "gdi/rect.h"
#include "gdi/style_painter.h"
#include "user/input_state.h"
#include "user/tracking.h"
#include "user/window_manager.h"
#include "user/window_tree.h"

#include <algorithm>

namespace user {

namespace {

// Copies the part of source that falls on the screen when its top-left corner stands at (x, y). x0
// to x1 and y0 to y1 are source columns and rows, ends excluded. A window 100 wide at x = -10 on a
// 640-wide screen gets x0 = 10 and x1 = min(100, 650) = 100, so its columns 10 to 99 land on
// screen columns 0 to 89.
void blit(gdi::Surface& screen, const gdi::Surface& source, int x, int y) {
    int x0 = std::max(0, -x), y0 = std::max(0, -y);
    int x1 = std::min(source.width(), screen.width() - x);
    int y1 = std::min(source.height(), screen.height() - y);
    // std::copy needs its end not to lie before its start, so a source wholly off to one side must
    // leave here. One wholly above or below needs no test, as the row loop then never runs.
    if (x1 <= x0)
        return;
    for (int row = y0; row < y1; ++row)
        std::copy(source.row(row) + x0, source.row(row) + x1, screen.row(row + y) + x + x0);
}

// Shows the caret by inverting pixels already on the screen, so it has to run after the windows
// have been copied there.
void draw_caret(gdi::Surface& screen, const gdi::DisplayColors& colors) {
    const Caret& caret = input_state().caret;
    Window* owner = find_window(caret.owner);
    if (!owner || caret.hide_count > 0 || !is_visible(*owner))
        return;
    Window* top = top_level_of(owner);
    POINT origin = client_origin_in_top(*owner);
    // The caret is cut to the visible client area. Up to the pixel loop, coordinates are relative
    // to the top-level window; an empty overlap makes a loop bound start at or past its end and
    // nothing is drawn.
    RECT clip = visible_client_in_top(*owner);
    int left = std::max<int>(origin.x + caret.pos.x, clip.left);
    int right = std::min<int>(origin.x + caret.pos.x + caret.width, clip.right);
    int top_y = std::max<int>(origin.y + caret.pos.y, clip.top);
    int bottom = std::min<int>(origin.y + caret.pos.y + caret.height, clip.bottom);
    for (int y = top_y; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            // Moves from the top-level window's coordinates to the screen's. The window may hang
            // over the screen's edge, hence the test before the pixel is touched.
            int sx = x + top->rect.left, sy = y + top->rect.top;
            if (screen.contains(sx, sy))
                screen.set_pixel(sx, sy, colors.invert(screen.pixel(sx, sy)));
        }
}

// The outline drawn as Windows 3.1 drew a window being dragged: a band of every other pixel
// inverted, as thick as a sizing border, and only where the window may go.
void draw_outline(gdi::Surface& screen, const gdi::DisplayColors& colors, const Tracking& t) {
    // Cutting the clip to the screen here means the loops need no test for each pixel, unlike the
    // caret's.
    const RECT clip =
        gdi::intersect(t.outline_clip, gdi::make_rect(0, 0, screen.width(), screen.height()));
    const RECT& r = t.outline;
    const int band = gdi::frame_sizing;
    for (int y = std::max<int>(r.top, clip.top); y < std::min<int>(r.bottom, clip.bottom); ++y)
        for (int x = std::max<int>(r.left, clip.left); x < std::min<int>(r.right, clip.right);
             ++x) {
            // Right and bottom are exclusive: with a band of 4 and an outline from 10 to 50,
            // columns 10 to 13 and 46 to 49 belong to it.
            const bool in_band = x < r.left + band || x >= r.right - band || y < r.top + band ||
                                 y >= r.bottom - band;
            // The pattern follows screen coordinates, not the outline's corner, so the same pixels
            // are picked wherever the outline stands.
            if (in_band && ((x + y) & 1))
                screen.set_pixel(x, y, colors.invert(screen.pixel(x, y)));
        }
}

// A handle without a case of its own is shown as an arrow. The caller sorts out handle 0, which
// means no cursor at all.
gdi::CursorShape shape_of(HCURSOR cursor) {
    switch (static_cast<SystemCursor>(cursor)) {
    case SystemCursor::Wait:
        return gdi::CursorShape::Hourglass;
    case SystemCursor::IBeam:
        return gdi::CursorShape::IBeam;
    case SystemCursor::SizeNS:
        return gdi::CursorShape::SizeNS;
    case SystemCursor::SizeWE:
        return gdi::CursorShape::SizeWE;
    case SystemCursor::SizeNWSE:
        return gdi::CursorShape::SizeNWSE;
    case SystemCursor::SizeNESW:
        return gdi::CursorShape::SizeNESW;
    case SystemCursor::SizeAll:
        return gdi::CursorShape::SizeAll;
    case SystemCursor::Cross:
        return gdi::CursorShape::Cross;
    default:
        return gdi::CursorShape::Arrow;
    }
}

} // namespace

// Rebuilds the whole screen from back to front, each layer covering those before it. As the
// background is refilled each time, the inverted pixels of the caret and the outline never have to
// be undone.
void compose_screen() {
    gdi::Gdi& g = gdi::gdi();
    gdi::Surface& screen = g.screen();
    // The desktop is painted with its brush: dithered where the display lacks its colour.
    const gdi::BrushInk desktop = g.brush_ink(g.sys_color(COLOR_BACKGROUND));
    if (desktop.solid)
        screen.fill(desktop.cells[0]);
    else
        for (int y = 0; y < screen.height(); ++y) {
            uint32_t* row = screen.row(y);
            for (int x = 0; x < screen.width(); ++x)
                row[x] = desktop.at(x, y);
        }
    const std::vector<HWND>& z = window_tree().z_order();
    // The z-order lists the front window first, so it is walked backwards to copy the front window
    // last.
    for (auto it = z.rbegin(); it != z.rend(); ++it) {
        Window* w = find_window(*it);
        if (!w || !is_visible(*w) || !w->surface)
            continue;
        blit(screen, *w->surface, w->rect.left, w->rect.top);
    }
    draw_caret(screen, g.colors());
    if (const Tracking& t = tracking(); t.outline_shown)
        draw_outline(screen, g.colors(), t);
    const InputState& s = input_state();
    // A show count of 0 still shows the cursor; only a negative one hides it. It is drawn last to
    // lie over the outline too.
    if (s.cursor_show_count >= 0 && s.cursor != 0)
        gdi::draw_cursor(screen, s.mouse.x, s.mouse.y, shape_of(s.cursor));
}

} // namespace user
