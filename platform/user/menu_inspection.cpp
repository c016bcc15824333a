// What scripts and tests read of the menus on the screen: the open menus of the menu loop,
// a window's menu bar and its system-menu box.
#include "user/inspection.h"
#include "user/menu_tracker.h"
#include "user/tracking.h"
#include "user/window_manager.h"

namespace user {

namespace {

// Copies the state of the menus for a reader without selecting, opening or sending anything.
// open_menus() walks the running loop's levels from the first to the deepest, while
// menu_bar_items() takes a window's bar whether or not a loop runs. Both pass each entry through
// shown(), which looks its item up afresh.
MenuItemOnScreen shown(const MenuEntry& entry) {
    MenuItemOnScreen out;
    out.rect = entry.rect;
    if (entry.index < 0) {
        out.system_box = true;
        out.popup = true;
        return out;
    }
    const Menu* menu = find_menu(entry.menu);
    // The menu may have been destroyed or shortened since the entry was made; then only the
    // rectangle is filled in.
    if (!menu || static_cast<size_t>(entry.index) >= menu->items.size())
        return out;
    const Menu::Item& item = menu->items[static_cast<size_t>(entry.index)];
    out.text = item.text;
    out.grayed = (item.flags & MF_GRAYED) != 0;
    out.popup = (item.flags & MF_POPUP) != 0;
    out.separator = (item.flags & MF_SEPARATOR) != 0;
    return out;
}

} // namespace

std::vector<MenuOnScreen> open_menus(HWND* owner) {
    std::vector<MenuOnScreen> out;
    const Tracking* t = Current<Tracking>::find();
    // Written even when no loop runs, so the caller reads 0 and not an old value.
    if (owner)
        *owner = t && t->menu ? t->menu->owner() : 0;
    if (!t || !t->menu)
        return out;
    for (const MenuLevel& level : t->menu->levels()) {
        MenuOnScreen menu;
        menu.bar = level.bar;
        menu.selected = level.selected;
        for (const MenuEntry& entry : level.entries)
            menu.items.push_back(shown(entry));
        out.push_back(std::move(menu));
    }
    return out;
}

std::vector<MenuItemOnScreen> menu_bar_items(HWND hwnd) {
    std::vector<MenuItemOnScreen> out;
    if (const Window* w = find_window(hwnd))
        for (const MenuEntry& entry : menu_bar_entries(*w))
            out.push_back(shown(entry));
    return out;
}

RECT system_menu_box(HWND hwnd) {
    const Window* w = find_window(hwnd);
    return w ? system_menu_target(*w) : RECT{0, 0, 0, 0};
}

} // namespace user
