// Key names of the script language ("Enter", "Shift+Tab", "Alt+F4", "Ctrl+N").
#pragma once

#include "app/script/step.h"

#include <optional>
#include <string_view>

namespace script {

// Enter, Escape, Tab, Up, Down, Left, Right, Home, End, PageUp, PageDown, Backspace, Delete,
// Insert, Space, F1 to F12, Alt (the key itself, which alone enters the menu bar), - (the minus
// key), a letter or a digit, each after any of Alt+, Ctrl+ and Shift+. Names are matched
// without regard to case; a letter names the key, so "a" and "A" are the same key.
std::optional<KeyPress> parse_key(std::string_view name);

} // namespace script
