// The names a user may give for a program instead of its DOS path, on the command line and in
// a script's start step.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace launcher {

// The program file that `quillex run` starts when none is named.
inline constexpr std::string_view default_program = "D:\\INSTALL.EXE";

// The DOS path of a program: a short name (install, kestrim, progman, controls; any case)
// gives its program file on the machine, and anything that looks like a DOS path (it holds a
// backslash, a colon or a dot) is taken as it stands. Nothing for any other word, which is
// most likely a mistyped short name.
std::optional<std::string> resolve_program(std::string_view name);

// "install, kestrim, progman or controls", for messages.
std::string_view program_short_names();

} // namespace launcher
