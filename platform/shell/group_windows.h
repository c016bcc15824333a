// What Program Manager's window classes share: the group windows, with their items as small
// windows inside, and the group icons that minimised groups become.
#pragma once

#include "shell/progman_state.h"

namespace progman {

constexpr int item_width = 84;
constexpr int item_margin = 4;
// A minimised group is an icon of this size, its title below it in the main window.
constexpr int group_icon_size = 32;
constexpr int icon_spacing = 76;
constexpr int group_word_scroll = 2; // group windows: how many rows of items are scrolled away
constexpr int item_word_group = 0;   // item windows: the group's index, then the item's
constexpr int item_word_item = 2;
constexpr int item_word_icon = 4; // and its program's icon, or 0

LRESULT item_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT group_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// An item window's height: its icon and a title of three lines.
int item_height();
const shell::ProgramItem* item_of(HWND item_window);
// The group's index for a group window, none for another window.
std::optional<size_t> group_of(HWND group_window);
bool is_minimized(size_t group);
// Places a group's items in rows, and shows its scroll bar when they do not fit.
void layout_items(HWND group_window);
void scroll_into_view(HWND item_window);
// The height of the band of a group icon's title, below the icon.
int icon_title_height();

} // namespace progman
