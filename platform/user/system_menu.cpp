// The system menu: USER's own menu (user.rc) copied for each window that asks, its items
// enabled as the window's styles and state allow.
#include "rc/compiled_resources.h"
#include "rc/module_resources.h"
#include "user/menu_tracker.h"
#include "user/window_manager.h"

#include <span>

QUILLEX_RESOURCES(user);

namespace user {

namespace {

constexpr uint16_t rt_menu = 4;

// A popup's own items are appended by recursion before the popup is attached to its parent. With
// MF_POPUP the third argument of AppendMenu is the submenu's handle, not a command id.
void append_items(HMENU menu, const std::vector<rc::MenuItem>& items) {
    for (const rc::MenuItem& item : items) {
        switch (item.kind) {
        case rc::MenuItemKind::Separator:
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
            break;
        case rc::MenuItemKind::Popup: {
            HMENU popup = CreatePopupMenu();
            append_items(popup, item.items);
            AppendMenu(menu, MF_POPUP | item.flags, popup, item.text.c_str());
            break;
        }
        case rc::MenuItemKind::Command:
            AppendMenu(menu, MF_STRING | item.flags, item.id, item.text.c_str());
            break;
        }
    }
}

// Gives 0 when the named menu is not in the resources or does not parse. The menu is created only
// after both checks, so a failure leaves no empty menu behind.
HMENU load_own_menu(const char* name) {
    const std::span<const uint8_t> blob(reinterpret_cast<const uint8_t*>(quillex_resources_user),
                                        quillex_resources_user_size);
    auto found = rc::find_in_blob(blob, rc::ResourceId(rt_menu), rc::ResourceId(std::string(name)));
    if (!found)
        return 0;
    auto parsed = rc::MenuTemplate::parse(found->resource.data);
    if (!parsed)
        return 0;
    HMENU menu = CreatePopupMenu();
    append_items(menu, parsed->items);
    return menu;
}

void enable(HMENU menu, UINT command, bool enabled) {
    EnableMenuItem(menu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

} // namespace

HMENU system_menu_of(Window& window) {
    // Loads a copy on first use, and again when the stored handle no longer names a menu.
    // Otherwise the same copy comes back, so changes made to it last.
    if (!find_menu(window.system_menu))
        window.system_menu = load_own_menu(window.is_child() ? "CHILDSYSMENU" : "SYSMENU");
    return window.system_menu;
}

// Works from the window's present state, so it has to run again after that state changes. A
// maximised window gets Restore enabled but Move, Size and Maximize greyed; a minimised one keeps
// Move and loses Size and Minimize.
void update_system_menu(Window& window, HMENU menu) {
    const DWORD style = window.style;
    const bool normal = !window.minimized && !window.maximized;
    enable(menu, SC_RESTORE, !normal);
    enable(menu, SC_MOVE, !window.maximized);
    enable(menu, SC_SIZE, normal && (style & WS_THICKFRAME));
    enable(menu, SC_MINIMIZE, !window.minimized && (style & WS_MINIMIZEBOX));
    enable(menu, SC_MAXIMIZE, !window.maximized && (style & WS_MAXIMIZEBOX));
    enable(menu, SC_CLOSE, !(window.cls && (window.cls->style & CS_NOCLOSE)));
}

} // namespace user

using namespace user;

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    Window* w = find_window(hwnd);
    if (!w || !(w->style & WS_SYSMENU))
        return 0;
    if (revert) {
        if (w->system_menu)
            DestroyMenu(w->system_menu);
        // With the handle cleared, the next system_menu_of loads a fresh copy; the reverting call
        // itself answers 0.
        w->system_menu = 0;
        return 0;
    }
    return system_menu_of(*w);
}
