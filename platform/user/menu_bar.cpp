// A window's menu bar: set on the window, laid out below its caption, drawn with the item the
// menu loop has selected, and where its items and its system-menu box lie on the screen.
#include "gdi/menu_painter.h"
#include "gdi/rect.h"
#include "gdi/style_painter.h"
#include "user/child_controls.h"
#include "user/menu_layout.h"
#include "user/menu_tracker.h"
#include "user/tracking.h"
#include "user/window_manager.h"

#include <algorithm>

namespace user {

namespace {

// After the bar changed: its rows laid out again and the frame drawn again; the client area
// grows or shrinks with the bar's height.
void bar_changed(Window& window) {
    // Kept because the window may be gone once the messages below have been sent; after them only
    // the handle may be used to reach it.
    const HWND hwnd = window.handle;
    const bool resized = update_menu_height(window);
    window.frame_dirty = true;
    // With the height unchanged the client area keeps its place, so redrawing the frame is enough
    // and the program gets no size message.
    if (!resized)
        return;
    invalidate_window(window, nullptr, true, true);
    send_size_and_move(window);
    if (Window* again = find_window(hwnd))
        again->frame_dirty = true;
}

// The menu loop's first level, provided the loop belongs to this window and began on its bar. It
// is null when no loop runs or when the first level is a popup.
const MenuLevel* bar_level_of(const Window& window) {
    const Tracking* t = Current<Tracking>::find();
    if (!t || !t->menu || t->menu->owner() != window.handle || t->menu->levels().empty())
        return nullptr;
    const MenuLevel& level = t->menu->levels().front();
    return level.bar ? &level : nullptr;
}

} // namespace

int selected_bar_item(const Window& window) {
    const MenuLevel* level = bar_level_of(window);
    if (!level || level->selected < 0)
        return -1;
    // The selection counts the level's entries, which may start with a system-menu box, while
    // index counts the menu's items. With one box in front, selected 1 is item 0. A box has a
    // negative index, so callers see no item selected.
    return level->entries[static_cast<size_t>(level->selected)].index;
}

namespace {

// The system-menu box the bar level has selected: 0 for none, else the window whose box it is.
HWND selected_box(const Window& window) {
    const MenuLevel* level = bar_level_of(window);
    if (!level || level->selected < 0 || window.minimized)
        return 0;
    const MenuEntry& entry = level->entries[static_cast<size_t>(level->selected)];
    if (entry.index >= 0)
        return 0;
    // An entry that names a window is that window's box placed in this bar; one that names none is
    // the box of the bar's own window.
    return entry.window ? entry.window : window.handle;
}

} // namespace

bool system_box_selected(const Window& window) {
    return selected_box(window) == window.handle;
}

std::vector<MenuEntry> menu_bar_entries(const Window& window) {
    std::vector<MenuEntry> out;
    const Menu* menu = window.is_child() || window.minimized ? nullptr : find_menu(window.menu);
    if (!menu)
        return out;
    // Three origins are added up: items are laid out from the bar's corner, the bar from the
    // window's, the window from the screen's. An item at 5 in a bar at 4 of a window at 100 lies
    // at 109.
    const RECT bar = menu_bar_rect_in_window(window);
    const RECT frame = window_rect_screen(window);
    const MenuBarLayout layout = lay_out_window_bar(window, *menu);
    for (size_t i = 0; i < layout.items.size(); ++i)
        out.push_back(
            MenuEntry{window.menu, static_cast<int>(i),
                      gdi::offset(layout.items[i], frame.left + bar.left, frame.top + bar.top)});
    return out;
}

RECT system_menu_target(const Window& window) {
    if (!(window.style & WS_SYSMENU))
        return RECT{0, 0, 0, 0};
    const RECT frame = window_rect_screen(window);
    if (window.minimized)
        return frame;
    // The box is worked out for a window placed at 0,0 and moved to its screen position
    // afterwards.
    const RECT whole{0, 0, static_cast<int16_t>(window.width()),
                     static_cast<int16_t>(window.height())};
    const RECT box = gdi::frame_system_menu_rect(whole, frame_look(window));
    return gdi::is_empty(box) ? box : gdi::offset(box, frame.left, frame.top);
}

void draw_menu_bar(HDC dc, const Window& window) {
    const Menu* menu = find_menu(window.menu);
    const RECT bar = menu_bar_rect_in_window(window);
    if (!menu || gdi::is_empty(bar))
        return;
    // The bar goes first, because the boxes and items are drawn over it.
    gdi::draw_menu_bar(dc, bar);
    if (const std::optional<ChildControls> controls = child_controls(window)) {
        gdi::draw_bar_system_box(dc, controls->box, selected_box(window) == controls->child);
        gdi::draw_bar_restore_button(dc, controls->restore, false);
    }
    const MenuBarLayout layout = lay_out_window_bar(window, *menu);
    const int selected = selected_bar_item(window);
    for (size_t i = 0; i < layout.items.size(); ++i) {
        // Layout and menu share one numbering, so the layout must come from this same menu.
        // Separators are not drawn but keep their number, which the selection relies on.
        const Menu::Item& item = menu->items[i];
        if (item.flags & MF_SEPARATOR)
            continue;
        const ItemTexts texts = item_texts(item);
        gdi::MenuItemLook look;
        // The look only points into texts, which must therefore live until the item is drawn.
        look.label = texts.label.c_str();
        look.grayed = (item.flags & MF_GRAYED) != 0;
        // An item is highlighted by the menu loop's selection or by the flag that HiliteMenuItem
        // leaves on it.
        look.highlighted = static_cast<int>(i) == selected || (item.flags & MF_HILITE) != 0;
        RECT place = gdi::offset(layout.items[i], bar.left, bar.top);
        // A row's items never reach into the bar's bottom line.
        place.bottom = std::min(place.bottom, static_cast<int16_t>(bar.bottom - 1));
        gdi::draw_menu_bar_item(dc, place, look);
    }
}

} // namespace user

using namespace user;

HMENU GetMenu(HWND hwnd) {
    Window* w = find_window(hwnd);
    return w && !w->is_child() ? w->menu : 0;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    Window* w = find_window(hwnd);
    if (!w || w->is_child())
        return FALSE;
    // Only the handle is replaced; the menu set before is not destroyed here. A child window is
    // refused above, as GetMenu reports no menu for one.
    w->menu = menu;
    bar_changed(*w);
    return TRUE;
}

void DrawMenuBar(HWND hwnd) {
    if (Window* w = find_window(hwnd); w && !w->is_child())
        bar_changed(*w);
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT id, UINT flags) {
    Window* w = find_window(hwnd);
    Menu* m = find_menu(menu);
    if (!w || !m)
        return FALSE;
    for (size_t i = 0; i < m->items.size(); ++i) {
        Menu::Item& item = m->items[i];
        // By position, id is a zero-based index. By command, popup items are passed over, and the
        // search does not go into the popups themselves.
        const bool match =
            (flags & MF_BYPOSITION) ? i == id : !(item.flags & MF_POPUP) && item.id == id;
        if (!match)
            continue;
        // Replaces just the highlight bit, so flags without MF_HILITE turn the highlight off. The
        // item is not drawn here: the frame is marked and shows the change when it is next drawn.
        item.flags = (item.flags & ~MF_HILITE) | (flags & MF_HILITE);
        w->frame_dirty = true;
        return TRUE;
    }
    return FALSE;
}
