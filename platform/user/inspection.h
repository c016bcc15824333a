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

} // namespace user
