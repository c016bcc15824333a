// The page's input, one event a line, in the order the user made them:
//
//   move X Y MODS              mouse at screen pixel (X, Y)
//   down X Y BUTTON MODS TIME  BUTTON 0 left, 2 right (the page's button numbers); TIME the
//                              page's milliseconds, from which USER tells double clicks
//   up X Y BUTTON MODS TIME
//   keydown VK MODS CHAR       CHAR the Unicode code point typed, 0 for none; VK 0 for a
//                              key that only types its character
//   keyup VK MODS
//
// MODS is a sum of 1 Shift, 2 Ctrl, 4 Alt. Lines that do not parse are dropped: the page is
// ours, so they can only come from something else.
#pragma once

#include "user/input_source.h"

#include <string_view>
#include <vector>

namespace display {

// Points are clamped to a screen of width x height.
std::vector<user::InputEvent> parse_browser_input(std::string_view body, int width, int height);

} // namespace display
