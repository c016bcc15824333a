// Minimised windows as icons: where they line up, and how they look (the picture with the
// window's title below it, highlighted while the window is active).
#include "gdi/gdi.h"
#include "gdi/rect.h"
#include "gdi/style_painter.h"
#include "user/window_manager.h"
#include "user/window_states.h"
#include "user/window_tree.h"

#include <algorithm>
#include <vector>

namespace user {

namespace {

constexpr int icon_top = 2;    // above the picture
constexpr int title_gap = 2;   // between the picture and the title
constexpr int title_lines = 2; // a title wraps to this many lines before it is cut
constexpr UINT title_format = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;

int title_line_height() {
    if (!gdi::has_gdi())
        return 13;
    HDC dc = GetDC(0);
    HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    return tm.tmHeight;
}

// The icons that share an area with the window: its minimised siblings.
std::vector<const Window*> other_icons(const Window& window) {
    std::vector<const Window*> out;
    auto consider = [&](HWND h) {
        const Window* w = find_window(h);
        if (w && w != &window && w->minimized && w->visible_flag() && !w->destroying)
            out.push_back(w);
    };
    if (window.is_child()) {
        if (const Window* parent = find_window(window.parent))
            for (HWND h : parent->children)
                consider(h);
    } else {
        for (HWND h : window_tree().z_order())
            consider(h);
    }
    return out;
}

// Slot k of an area: left to right along the bottom, then the row above.
POINT slot_position(const RECT& area, int k) {
    const int columns = std::max(1, (area.right - area.left) / icon_spacing);
    const int row = k / columns, column = k % columns;
    return POINT{static_cast<int16_t>(area.left + column * icon_spacing),
                 static_cast<int16_t>(area.bottom - (row + 1) * icon_cell_height())};
}

// The picture a minimised window shows when its class has no icon and it offers none: a
// window of its own, a caption over a white page.
void draw_default_icon(HDC dc, int x, int y) {
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 128));
    RECT page = gdi::make_rect(x + 2, y + 4, x + 30, y + 28);
    FillRect(dc, &page, white);
    FrameRect(dc, &page, black);
    RECT caption = gdi::make_rect(x + 3, y + 5, x + 29, y + 10);
    FillRect(dc, &caption, blue);
    for (int line = 0; line < 4; ++line) {
        RECT text =
            gdi::make_rect(x + 6, y + 13 + 3 * line, x + 22 + (line % 2) * 4, y + 14 + 3 * line);
        FillRect(dc, &text, black);
    }
    DeleteObject(black);
    DeleteObject(white);
    DeleteObject(blue);
}

HICON icon_of(const Window& window) {
    if (window.cls && window.cls->icon)
        return window.cls->icon;
    return static_cast<HICON>(SendMessage(window.handle, WM_QUERYDRAGICON, 0, 0));
}

} // namespace

int icon_cell_height() {
    return icon_top + gdi::icon_size + title_gap + title_lines * title_line_height() + 2;
}

POINT icon_place(Window& window) {
    if (window.icon_placed)
        return window.icon_position;
    const RECT area = placement_area(window);
    const std::vector<const Window*> others = other_icons(window);
    for (int k = 0;; ++k) {
        const POINT p = slot_position(area, k);
        const RECT slot = gdi::rect_at(p, icon_spacing, icon_cell_height());
        const bool taken = std::any_of(others.begin(), others.end(), [&](const Window* o) {
            return !gdi::is_empty(gdi::intersect(o->rect, slot));
        });
        // An area too small for a free slot piles the icons up in its first one.
        if (!taken || p.y < area.top - icon_cell_height() * 64) {
            window.icon_position = taken ? slot_position(area, 0) : p;
            window.icon_placed = true;
            return window.icon_position;
        }
    }
}

int arrange_icons(HWND parent) {
    std::vector<HWND> icons;
    if (Window* p = find_window(parent); p && parent != window_tree().desktop()) {
        for (HWND h : p->children)
            if (Window* w = find_window(h); w && w->minimized && w->visible_flag())
                icons.push_back(h);
    } else {
        for (HWND h : window_tree().z_order())
            if (Window* w = find_window(h); w && w->minimized && w->visible_flag())
                icons.push_back(h);
    }
    // In the order they stand, row by row from the bottom left, so that arranging keeps it.
    std::sort(icons.begin(), icons.end(), [](HWND a, HWND b) {
        const Window* wa = find_window(a);
        const Window* wb = find_window(b);
        if (wa->rect.top != wb->rect.top)
            return wa->rect.top > wb->rect.top;
        return wa->rect.left < wb->rect.left;
    });
    for (size_t k = 0; k < icons.size(); ++k) {
        Window* w = find_window(icons[k]);
        if (!w)
            continue;
        const POINT p = slot_position(placement_area(*w), static_cast<int>(k));
        w->icon_position = p;
        w->icon_placed = true;
        SetWindowPos(icons[k], 0, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return icon_cell_height();
}

void draw_iconic_window(HDC dc, const Window& window, bool active) {
    const RECT cell{0, 0, static_cast<int16_t>(window.width()),
                    static_cast<int16_t>(window.height())};
    HBRUSH background = 0;
    if (const Window* parent = window.is_child() ? find_window(window.parent) : nullptr)
        background = class_brush(*parent);
    if (!background)
        background = GetSysColorBrush(window.is_child() ? COLOR_APPWORKSPACE : COLOR_BACKGROUND);
    FillRect(dc, &cell, background);

    const int x = (cell.right - gdi::icon_size) / 2;
    const HWND hwnd = window.handle;
    const HICON icon = icon_of(window);
    if (!find_window(hwnd))
        return;
    if (!icon || !DrawIcon(dc, x, icon_top, icon))
        draw_default_icon(dc, x, icon_top);

    const std::string& title = window.text;
    if (title.empty())
        return;
    HGDIOBJ old_font = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    const int top = icon_top + gdi::icon_size + title_gap;
    RECT area = gdi::make_rect(1, top, cell.right - 1, top + title_lines * title_line_height());
    RECT measure = area;
    DrawText(dc, title.c_str(), -1, &measure, title_format | DT_CALCRECT);
    const int width = std::min<int>(measure.right - measure.left, area.right - area.left);
    RECT band = gdi::make_rect((cell.right - width) / 2 - 1, top - 1, (cell.right + width) / 2 + 1,
                               std::min<int>(measure.bottom, area.bottom) + 1);
    int old_mode = SetBkMode(dc, TRANSPARENT);
    COLORREF old_color = 0;
    if (active) {
        FillRect(dc, &band, GetSysColorBrush(COLOR_ACTIVECAPTION));
        old_color = SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    } else {
        old_color = SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    }
    // Lines past the second fall outside the area and are cut.
    DrawText(dc, title.c_str(), -1, &area, title_format);
    SetTextColor(dc, old_color);
    SetBkMode(dc, old_mode);
    SelectObject(dc, old_font);
}

} // namespace user

using namespace user;

UINT ArrangeIconicWindows(HWND parent) {
    if (!Current<WindowTree>::find())
        return 0;
    return static_cast<UINT>(arrange_icons(parent));
}
