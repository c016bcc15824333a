// Where the group windows stand in Program Manager's window, and the Window menu's
// arrangements of them:
//
//   group state   where
//   minimised     an icon in the row along the bottom, or where the user dragged it
//   maximised     the whole window above the icons, its frame and caption out of sight
//   normal        its placement, once the user moved or sized it or an arrangement placed
//                 it; else tiled with the other unplaced ones in the space above the icons
#include "shell/group_windows.h"
#include "shell/names.h"

#include <algorithm>
#include <cmath>

namespace progman {

namespace {

using shell::GroupWindow;

RECT make_rect(int left, int top, int right, int bottom) {
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                static_cast<int16_t>(bottom)};
}

// The part of the main window's client area above the row of icons.
RECT group_area() {
    const ProgramState& p = program();
    RECT client;
    GetClientRect(p.main, &client);
    bool icons = false;
    for (size_t g = 0; g < p.groups.groups().size(); ++g)
        icons = icons || is_minimized(g);
    if (icons)
        client.bottom =
            static_cast<int16_t>(client.bottom - (group_icon_size + 4 + icon_title_height() + 2));
    return client;
}

// Cells of a grid as near square as the count allows, across the area.
std::vector<RECT> tiles(const RECT& area, size_t count) {
    std::vector<RECT> cells;
    if (count == 0)
        return cells;
    const int columns = static_cast<int>(std::ceil(std::sqrt(double(count))));
    const int rows = static_cast<int>((count + columns - 1) / columns);
    const int width = std::max(1, (area.right - area.left) / columns);
    const int height = std::max(1, (area.bottom - area.top) / rows);
    for (size_t i = 0; i < count; ++i) {
        const int x = area.left + static_cast<int>(i % columns) * width;
        const int y = area.top + static_cast<int>(i / columns) * height;
        cells.push_back(make_rect(x + 2, y + 2, x + width - 2, y + height - 2));
    }
    return cells;
}

// The groups an arrangement moves: every one not minimised, the active one first.
std::vector<size_t> open_groups_active_first() {
    const ProgramState& p = program();
    std::vector<size_t> open;
    for (size_t g = 0; g < p.groups.groups().size(); ++g)
        if (!is_minimized(g))
            open.push_back(g);
    const std::optional<Selection> active = selection();
    if (active)
        std::stable_partition(open.begin(), open.end(),
                              [&](size_t g) { return g == active->group; });
    return open;
}

// Each group placed in its cell and shown normal; the active group keeps the keyboard and
// ends on top.
void place_groups(const std::vector<size_t>& order, const std::vector<RECT>& cells) {
    ProgramState& p = program();
    const std::optional<Selection> active = selection();
    for (size_t i = 0; i < order.size() && i < cells.size(); ++i) {
        const RECT& r = cells[i];
        p.groups.set_window(order[i], GroupWindow::Normal);
        p.groups.set_placement(order[i], shell::GroupPlacement{r.left, r.top, r.right, r.bottom});
    }
    if (active)
        p.groups.activate(active->group);
    layout_group_windows();
    // Later ones lie over earlier ones, and the active one over all.
    for (size_t g : order)
        if (g < p.group_windows.size())
            BringWindowToTop(p.group_windows[g]);
    if (active && active->group < p.group_windows.size())
        BringWindowToTop(p.group_windows[active->group]);
    update_group_list();
}

} // namespace

int icon_title_height() {
    HDC dc = GetDC(0);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    ReleaseDC(0, dc);
    return tm.tmHeight + 2;
}

void layout_group_windows() {
    ProgramState& p = program();
    if (!p.main || IsIconic(p.main))
        return;
    RECT client;
    GetClientRect(p.main, &client);
    const RECT area = group_area();
    const auto& groups = p.groups.groups();
    p.arranging = true;

    std::vector<size_t> unplaced;
    int slot = 0;
    for (size_t g = 0; g < groups.size() && g < p.group_windows.size(); ++g) {
        HWND window = p.group_windows[g];
        const std::optional<shell::GroupPlacement>& placed = groups[g].placement;
        switch (groups[g].window) {
        case GroupWindow::Minimized: {
            auto moved = p.icon_places.find(shell::upper_name(groups[g].name));
            POINT at{
                static_cast<int16_t>(slot * icon_spacing + (icon_spacing - group_icon_size) / 2),
                static_cast<int16_t>(area.bottom + 2)};
            if (moved != p.icon_places.end())
                at = moved->second;
            else
                ++slot;
            MoveWindow(window, at.x, at.y, group_icon_size, group_icon_size, TRUE);
            break;
        }
        case GroupWindow::Maximized: {
            // Its frame and caption lie outside the main window's client area: the main
            // window's caption names it and its menu bar holds its box and restore button.
            const int frame = GetSystemMetrics(SM_CXFRAME);
            const int caption = GetSystemMetrics(SM_CYCAPTION);
            MoveWindow(window, -frame, -frame - caption, client.right + 2 * frame,
                       area.bottom + 2 * frame + caption, TRUE);
            break;
        }
        case GroupWindow::Normal:
            if (placed)
                MoveWindow(window, placed->left, placed->top, placed->right - placed->left,
                           placed->bottom - placed->top, TRUE);
            else
                unplaced.push_back(g);
            break;
        }
    }
    const std::vector<RECT> cells = tiles(area, unplaced.size());
    for (size_t i = 0; i < unplaced.size(); ++i)
        MoveWindow(p.group_windows[unplaced[i]], cells[i].left, cells[i].top,
                   cells[i].right - cells[i].left, cells[i].bottom - cells[i].top, TRUE);
    p.arranging = false;
    // The icons' titles are the main window's to draw.
    InvalidateRect(p.main, nullptr, TRUE);
}

void cascade_groups() {
    const std::vector<size_t> active_first = open_groups_active_first();
    const std::vector<size_t> order(active_first.rbegin(), active_first.rend());
    const RECT area = group_area();
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    const int n = static_cast<int>(order.size());
    const int width = std::max((area.right - area.left) * 2 / 3,
                               (area.right - area.left) - step * std::max(0, n - 1));
    const int height = std::max((area.bottom - area.top) * 2 / 3,
                                (area.bottom - area.top) - step * std::max(0, n - 1));
    std::vector<RECT> cells;
    for (int i = 0; i < n; ++i)
        cells.push_back(make_rect(area.left + i * step, area.top + i * step,
                                  area.left + i * step + width, area.top + i * step + height));
    place_groups(order, cells);
}

void tile_groups() {
    const std::vector<size_t> order = open_groups_active_first();
    place_groups(order, tiles(group_area(), order.size()));
}

void arrange_icons() {
    program().icon_places.clear();
    layout_group_windows();
}

void paint_icon_titles(HDC dc) {
    const ProgramState& p = program();
    const auto& groups = p.groups.groups();
    SetBkMode(dc, TRANSPARENT);
    for (size_t g = 0; g < groups.size() && g < p.group_windows.size(); ++g) {
        if (!is_minimized(g))
            continue;
        RECT r;
        GetWindowRect(p.group_windows[g], &r);
        POINT corner{r.left, r.bottom};
        ScreenToClient(p.main, &corner);
        const int middle = corner.x + group_icon_size / 2;
        RECT band = make_rect(middle - icon_spacing / 2, corner.y + 2, middle + icon_spacing / 2,
                              corner.y + 2 + icon_title_height());
        const UINT format = DT_CENTER | DT_SINGLELINE | DT_NOPREFIX;
        if (GetFocus() == p.group_windows[g]) {
            // The selected icon's title stands on the highlight colour, as wide as it is.
            RECT extent = band;
            DrawText(dc, groups[g].name.c_str(), -1, &extent, format | DT_CALCRECT);
            const int width = std::min<int>(extent.right - extent.left, icon_spacing);
            RECT lit =
                make_rect(middle - width / 2 - 1, band.top, middle + width / 2 + 1, band.bottom);
            FillRect(dc, &lit, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        }
        DrawText(dc, groups[g].name.c_str(), -1, &band, format);
    }
}

} // namespace progman
