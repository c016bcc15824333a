// What scripts and tests look at on the screen: the window a step works on, its controls and
// what they show. Only reading; nothing here changes a window.
#pragma once

#include "win16/types.h"

#include <string>
#include <vector>

namespace user {

// The window a script step works on: the active window (message box, modal dialog or page).
HWND active_target();
// The dialog resource a window was made from, 0 when none.
int dialog_resource(HWND hwnd);
bool is_message_box(HWND hwnd);
std::string message_box_text(HWND hwnd);
// The visible child controls of a window, in tab (z) order.
std::vector<HWND> child_controls(HWND hwnd);
// A control of the window (searched through its children's children too) by id, or by its
// text as shown, with or without its '&' (cp1252); 0 when none is visible.
HWND find_control(HWND window, int id);
HWND find_control(HWND window, const std::string& text);
// The window's class name ("button", "edit", ...).
std::string class_name_of(HWND hwnd);
// Where a click on the window lands: its centre, in screen coordinates.
POINT window_center(HWND hwnd);
// A text picture of the screen (size, then each visible top-level window and its controls),
// for a script's failure report.
std::string screen_text_picture();

// ---- Menus (menu_inspection.cpp) ----
// A menu item as it shows on the screen: its text as the menu has it (cp1252, with its '&' and
// the accelerator's name after a tab), where it lies, and what kind of item it is.
struct MenuItemOnScreen {
    std::string text;
    RECT rect{};
    bool grayed = false;
    bool popup = false; // it opens a popup of its own
    bool separator = false;
    bool system_box = false; // the system-menu box (or an icon) at the start of a bar
};
struct MenuOnScreen {
    bool bar = false;
    int selected = -1; // the item the selection is on
    std::vector<MenuItemOnScreen> items;
};
// The menus the menu loop shows now: the bar it began on (with the system-menu box first when
// the window has one), then each popup open below it; empty when no menu loop runs. owner, when
// given, is set to the window they belong to.
std::vector<MenuOnScreen> open_menus(HWND* owner = nullptr);
// The window's menu bar items as they lie on the screen; none without a menu bar.
std::vector<MenuItemOnScreen> menu_bar_items(HWND hwnd);
// Where a click opens the window's system menu: its box, or the icon of a minimised window;
// empty when it has none.
RECT system_menu_box(HWND hwnd);

} // namespace user
