// Where a menu's items lie: a window's menu bar in rows across the window's width, a popup in
// columns of items, both measured in the system font. Drawing, hit-testing, the menu loop and
// the scripts all place items with these.
#pragma once

#include "user/menu_table.h"
#include "user/window.h"

#include <string>
#include <vector>

namespace user {

// An item's text in its two parts: the label with its '&', and the accelerator's name after
// the tab ("&Close\tAlt+F4").
struct ItemTexts {
    std::string label;
    std::string accelerator;
};
ItemTexts item_texts(const Menu::Item& item);

// One rectangle per item of the menu, relative to the bar's top-left corner (an empty one
// for a separator), and the bar's height with its bottom line. The first row leaves lead
// pixels free at its left end and trail at its right, for a maximised child's controls.
struct MenuBarLayout {
    std::vector<RECT> items;
    int height = 0;
};
MenuBarLayout lay_out_menu_bar(const Menu& menu, int width, int lead = 0, int trail = 0);
// The window's own bar laid out, around the controls of a maximised child when it shows them.
MenuBarLayout lay_out_window_bar(const Window& window, const Menu& menu);

// One rectangle per item, relative to the popup's top-left corner; the popup's size with its
// border; where each item's accelerator text starts.
struct PopupLayout {
    std::vector<RECT> items;
    std::vector<int> accelerator_x;
    int width = 0;
    int height = 0;
};
PopupLayout lay_out_popup(const Menu& menu);

// The window's menu bar laid out again for its menu and width (Window::menu_height); answers
// whether the height changed, and so the client area.
bool update_menu_height(Window& window);
// The menu bar's rectangle in window coordinates; empty without one.
RECT menu_bar_rect_in_window(const Window& window);

} // namespace user
