// Where windows and their client areas lie: on the screen, in their parent, and in the
// surface of their top-level window.
#include "gdi/gdi.h"
#include "gdi/rect.h"
#include "user/input_state.h"
#include "user/tracking.h"
#include "user/window_manager.h"

#include <algorithm>

namespace user {

using gdi::intersect;

// A minimised window shows as its icon; what lies inside it does not show.
bool is_visible(const Window& window) {
    // Climbs to the top-level window, and each ancestor must be shown and not minimised. The
    // window's own minimised state doesn't count, since its icon is still visible. A child whose
    // chain breaks at a parent that can't be found is not visible.
    const Window* w = &window;
    while (w) {
        if (!w->visible_flag() || (w != &window && w->minimized))
            return false;
        if (!w->is_child())
            return true;
        w = find_window(w->parent);
    }
    return false;
}

bool looks_active(const Window& window) {
    // The const_cast is there only because top_level_of takes a non-const pointer; nothing is
    // changed through it.
    const Window* top = top_level_of(const_cast<Window*>(&window));
    const InputState* input = Current<InputState>::find();
    if (!top || !input || input->active != top->handle)
        return false;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, hence the comparison with the
    // whole mask. Top-level windows and children without a full caption simply follow their
    // top-level window.
    if (!window.is_child() || (window.style & WS_CAPTION) != WS_CAPTION)
        return true;
    // Of children with captions (a shell's group windows), only the one on top of its
    // siblings looks active.
    if (const Window* parent = find_window(window.parent))
        for (HWND sibling : parent->children)
            if (const Window* s = find_window(sibling);
                s && s->visible_flag() && (s->style & WS_CAPTION) == WS_CAPTION)
                return sibling == window.handle;
    return true;
}

// Gathers from style, state and tracking what the frame looks like. client_rect_in_window measures
// with the same description, so a change here moves client areas as well as changing how the frame
// is described.
gdi::FrameLook frame_look(const Window& window) {
    gdi::FrameLook look;
    if (window.minimized) {
        look.kind = gdi::FrameKind::None;
        return look;
    }
    // Neither child nor popup means overlapped, and such a window gets a caption even without
    // WS_CAPTION in its style.
    bool overlapped = !window.is_child() && (window.style & WS_POPUP) == 0;
    look.caption = (window.style & WS_CAPTION) == WS_CAPTION || overlapped;
    look.system_menu = look.caption && (window.style & WS_SYSMENU) != 0;
    look.minimize_box = look.caption && (window.style & WS_MINIMIZEBOX) != 0;
    look.maximize_box = look.caption && (window.style & WS_MAXIMIZEBOX) != 0;
    look.maximized = window.maximized;
    look.child = window.is_child();
    // A child never reserves room for a menu bar, whatever its menu_height says.
    look.menu_height = window.is_child() ? 0 : window.menu_height;
    if (const Tracking* t = Current<Tracking>::find(); t && t->pressed_window == window.handle)
        look.pressed = t->pressed;
    // The order decides between styles set together: a sizing border wins over a dialog frame, and
    // that wins over a thin border. The WS_DLGFRAME comparison is true only when WS_BORDER is
    // absent, so a full caption doesn't count as a dialog frame.
    if (window.style & WS_THICKFRAME)
        look.kind = gdi::FrameKind::Sizing;
    else if ((window.ex_style & WS_EX_DLGMODALFRAME) || (window.style & WS_CAPTION) == WS_DLGFRAME)
        look.kind = gdi::FrameKind::Dialog;
    else if ((window.style & WS_BORDER) || look.caption)
        look.kind = gdi::FrameKind::Thin;
    else
        look.kind = gdi::FrameKind::None;
    look.active = looks_active(window);
    return look;
}

// The style bit says the window has a bar and the shown field says it is displayed now; space is
// taken only when both hold.
bool has_vscroll(const Window& window) {
    return (window.style & WS_VSCROLL) && window.vscroll.shown;
}

bool has_hscroll(const Window& window) {
    return (window.style & WS_HSCROLL) && window.hscroll.shown;
}

// The client area relative to the window's own top-left corner, with frame, menu bar and scroll
// bars taken off. The other geometry here builds on it, so bars and client area can't overlap.
RECT client_rect_in_window(const Window& window) {
    if (window.minimized)
        return RECT{0, 0, 0, 0};
    RECT whole{0, 0, static_cast<int16_t>(window.width()), static_cast<int16_t>(window.height())};
    RECT client = gdi::frame_client_rect(whole, frame_look(window));
    if (has_vscroll(window))
        client.right = static_cast<int16_t>(client.right - gdi::scroll_bar_width);
    if (has_hscroll(window))
        client.bottom = static_cast<int16_t>(client.bottom - gdi::scroll_arrow_height);
    // A window smaller than its frame and bars would get a negative size. If right came out as -6
    // with left at 1, it becomes 1, and the width is 0.
    client.right = std::max(client.right, client.left);
    client.bottom = std::max(client.bottom, client.top);
    return client;
}

RECT vscroll_rect_in_window(const Window& window) {
    if (!has_vscroll(window))
        return RECT{0, 0, 0, 0};
    RECT c = client_rect_in_window(window);
    // The strip directly right of the client area, which client_rect_in_window left free. It ends
    // at the client's bottom, so with both bars shown the corner square belongs to neither.
    return RECT{c.right, c.top, static_cast<int16_t>(c.right + gdi::scroll_bar_width), c.bottom};
}

RECT hscroll_rect_in_window(const Window& window) {
    if (!has_hscroll(window))
        return RECT{0, 0, 0, 0};
    RECT c = client_rect_in_window(window);
    return RECT{c.left, c.bottom, c.right,
                static_cast<int16_t>(c.bottom + gdi::scroll_arrow_height)};
}

// Recurses with client_origin_screen up to the top-level window, whose rect is already on the
// screen. A child at (10,10)-(60,40) in a parent whose client origin is (101,70) lies at
// (111,80)-(161,110). With no parent found, the child's own rect is used unshifted.
RECT window_rect_screen(const Window& window) {
    if (!window.is_child())
        return window.rect;
    Window* parent = find_window(window.parent);
    POINT origin = parent ? client_origin_screen(*parent) : POINT{0, 0};
    RECT r = window.rect;
    return RECT{static_cast<int16_t>(r.left + origin.x), static_cast<int16_t>(r.top + origin.y),
                static_cast<int16_t>(r.right + origin.x),
                static_cast<int16_t>(r.bottom + origin.y)};
}

POINT client_origin_screen(const Window& window) {
    RECT w = window_rect_screen(window);
    RECT c = client_rect_in_window(window);
    return POINT{static_cast<int16_t>(w.left + c.left), static_cast<int16_t>(w.top + c.top)};
}

// The same climb as window_rect_screen, paired with client_origin_in_top, but it starts from (0,0)
// at the top-level window. The result is therefore a place in that window's surface and doesn't
// change when the window moves on the screen.
POINT window_origin_in_top(const Window& window) {
    if (!window.is_child())
        return POINT{0, 0};
    Window* parent = find_window(window.parent);
    POINT origin = parent ? client_origin_in_top(*parent) : POINT{0, 0};
    return POINT{static_cast<int16_t>(origin.x + window.rect.left),
                 static_cast<int16_t>(origin.y + window.rect.top)};
}

POINT client_origin_in_top(const Window& window) {
    POINT origin = window_origin_in_top(window);
    RECT c = client_rect_in_window(window);
    return POINT{static_cast<int16_t>(origin.x + c.left), static_cast<int16_t>(origin.y + c.top)};
}

namespace {

// Children draw into their top-level window's pixels with no clip of their siblings, so the
// windows below a maximised child, which it covers whole, draw nothing, or they would show
// through it whenever they paint after it.
bool covered_by_maximized_sibling(const Window& window, const Window& parent) {
    // The list runs top first, so reaching the window itself means nothing above it covers it.
    // Siblings below it are not looked at.
    for (HWND above : parent.children) {
        if (above == window.handle)
            return false;
        const Window* sibling = find_window(above);
        if (sibling && sibling->visible_flag() && sibling->maximized &&
            sibling->rect.left <= window.rect.left && sibling->rect.top <= window.rect.top &&
            sibling->rect.right >= window.rect.right && sibling->rect.bottom >= window.rect.bottom)
            return true;
    }
    return false;
}

} // namespace

// The part of a window that may be drawn, in its top-level window's surface. It and
// visible_client_in_top call each other up the parents, so the result is cut by the client area of
// each ancestor. An orphaned or covered child gets an empty rectangle.
RECT visible_window_in_top(const Window& window) {
    RECT r = gdi::rect_at(window_origin_in_top(window), window.width(), window.height());
    if (!window.is_child())
        return r;
    Window* parent = find_window(window.parent);
    if (!parent || covered_by_maximized_sibling(window, *parent))
        return RECT{0, 0, 0, 0};
    return intersect(r, visible_client_in_top(*parent));
}

RECT visible_client_in_top(const Window& window) {
    RECT c = client_rect_in_window(window);
    RECT r = gdi::rect_at(client_origin_in_top(window), c.right - c.left, c.bottom - c.top);
    return intersect(r, visible_window_in_top(window));
}

HBRUSH class_brush(const Window& window) {
    if (!window.cls)
        return 0;
    HBRUSH brush = window.cls->background;
    // Small values are system colours stored as COLOR_x + 1: 6 asks for colour 5. The one added
    // keeps COLOR_x 0 apart from "no brush", which passes through as 0. Larger values are real
    // brush handles.
    if (brush >= 1 && brush <= gdi::system_color_count)
        return gdi::gdi().sys_color_brush(brush - 1);
    return brush;
}

// Keeps a top-level window's pixels as large as its rect and must be called after the size
// changes. Children have no surface of their own. The size is at least 1 by 1, even for an empty
// window.
void ensure_surface(Window& window) {
    if (window.is_child())
        return;
    int w = std::max(window.width(), 1);
    int h = std::max(window.height(), 1);
    if (!window.surface)
        window.surface = std::make_unique<gdi::Surface>(w, h, 0xFFFFFF);
    else if (window.surface->width() != w || window.surface->height() != h)
        window.surface->resize(w, h, 0xFFFFFF);
}

} // namespace user

using namespace user;

void GetWindowRect(HWND hwnd, RECT* rect) {
    if (!rect)
        return;
    Window* w = find_window(hwnd);
    *rect = w ? window_rect_screen(*w) : RECT{0, 0, 0, 0};
}

// The client area's size with its corner moved to zero: a client at (4,23)-(204,123) in the window
// gives (0,0)-(200,100). An unknown window gives an empty rectangle.
void GetClientRect(HWND hwnd, RECT* rect) {
    if (!rect)
        return;
    Window* w = find_window(hwnd);
    if (!w) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    RECT c = client_rect_in_window(*w);
    *rect =
        RECT{0, 0, static_cast<int16_t>(c.right - c.left), static_cast<int16_t>(c.bottom - c.top)};
}

// An unknown window leaves the point untouched, as in ClientToScreen, its inverse.
void ScreenToClient(HWND hwnd, POINT* point) {
    Window* w = find_window(hwnd);
    if (!w || !point)
        return;
    POINT o = client_origin_screen(*w);
    point->x = static_cast<int16_t>(point->x - o.x);
    point->y = static_cast<int16_t>(point->y - o.y);
}

void ClientToScreen(HWND hwnd, POINT* point) {
    Window* w = find_window(hwnd);
    if (!w || !point)
        return;
    POINT o = client_origin_screen(*w);
    point->x = static_cast<int16_t>(point->x + o.x);
    point->y = static_cast<int16_t>(point->y + o.y);
}

// Goes through screen coordinates, and a zero handle on either side stands for the screen. With
// client origins (100,50) and (30,20), point (5,5) becomes (105,55) and then (75,35).
void MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    if (!points)
        return;
    for (UINT i = 0; i < count; ++i) {
        if (from)
            ClientToScreen(from, &points[i]);
        if (to)
            ScreenToClient(to, &points[i]);
    }
}
