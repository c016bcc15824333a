// The Program Manager stand-in, a program of the session (module PROGMAN): it answers the DDE
// conversation on "PROGMAN", keeps its groups in the Windows directory and shows them in its
// window, where a double click starts an item. Also what the launcher needs of it.
#pragma once

#include "win16/types.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace kernel {
struct ModuleImage;
}

namespace progman {

// The program's entry, as the session runs it.
int PROGMAN_WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);
// The module to register with the kernel: name PROGMAN, the entry above.
kernel::ModuleImage module_image();

// Prints the groups kept on the machine folder: each group's name on a line, then one line
// per item, a tab, the title, a tab, the command line; in the order Program Manager keeps
// them, in UTF-8. Answers 0, or 1 with *error set when the machine cannot be opened.
int print_groups(const std::string& machine_dir, std::ostream& out, std::string* error = nullptr);

// The main window of the running Program Manager, 0 when none runs.
HWND main_window();

} // namespace progman
