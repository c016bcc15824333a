// The look of menus: the menu bar below a caption and the popups that drop from it, drawn in
// the system font and the menu colours. USER lays the items out with these metrics and says
// what state each is in; everything here only draws.
#pragma once

#include "win16/types.h"

namespace gdi {

// ---- Metrics ----
constexpr int menu_bar_padding = 8;      // each side of a bar item's text
constexpr int menu_item_height = 18;     // a popup's text item
constexpr int menu_separator_height = 9; // a popup's separator, its line in the middle
constexpr int menu_text_indent = 16;     // a popup item's text after the check mark's room
constexpr int menu_right_margin = 16;    // after the text: the submenu arrow's room
constexpr int menu_accelerator_gap = 16; // between an item's text and its accelerator's
constexpr int menu_popup_border = 1;     // the black line round a popup

struct MenuItemLook {
    const char* label = "";       // with its & mnemonic, cp1252
    const char* accelerator = ""; // the text after the tab, shown in a column of its own
    bool separator = false;
    bool highlighted = false; // the selection is on it
    bool grayed = false;      // MF_GRAYED: it cannot be chosen and shows so
    bool checked = false;     // MF_CHECKED: a check mark in front
    bool submenu = false;     // a popup item inside a popup: an arrow at its right
};

// The bar's background, with the black line along its bottom edge.
void draw_menu_bar(HDC dc, const RECT& bar);
// One bar item (rect = the item with its padding).
void draw_menu_bar_item(HDC dc, const RECT& item, const MenuItemLook& look);
// A popup's border and background (rect = the whole popup).
void draw_popup_frame(HDC dc, const RECT& popup);
// One popup item; the accelerator text starts at accelerator_x (in dc coordinates).
void draw_popup_item(HDC dc, const RECT& item, const MenuItemLook& look, int accelerator_x);

} // namespace gdi
