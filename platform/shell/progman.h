// The Program Manager stand-in, a program of the session (module PROGMAN): it answers the DDE
// conversation on "PROGMAN", keeps its groups in the Windows directory and shows them in its
// window, where a double click starts an item; and the Task List (module TASKMAN), the shell's
// other program. Also what the launcher needs of them.
#pragma once

#include "win16/types.h"

#include <string_view>

namespace progman {

// The program's entry, as the session runs it. A command line names a program to start
// once the window is up ("D:\INSTALL.EXE"), as the session's first program.
int PROGMAN_WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);
// The Task List's entry: its dialog of the running programs, until one of its buttons.
int TASKMAN_WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);

// The main window of the running Program Manager, 0 when none runs.
HWND main_window();
// The window of the item with this title (cp1252, exact) in the first group that has one,
// 0 when there is none: a double click in its middle starts the item. Each item window's
// text is its title, so a script may as well look for it like any control.
HWND find_item(std::string_view title);

} // namespace progman
