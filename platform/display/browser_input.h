// The page's input, one event a line, in the order the user made them:
//
//   move X Y MODS              mouse at screen pixel (X, Y)
//   down X Y BUTTON MODS TIME  BUTTON 0 left, 2 right (the page's button numbers); TIME the
//                              page's milliseconds, from which USER tells double clicks
//   up X Y BUTTON MODS TIME
//   keydown VK MODS CHAR       CHAR the Unicode code point typed, 0 for none; VK 0 for a
//                              character that came as text input without a key of its own
//                              (an input method, a dead key, an on-screen keyboard). A
//                              character that cp1252 lacks drops the line, and is counted
//   keyup VK MODS
//
// MODS is a sum of 1 Shift, 2 Ctrl, 4 Alt. Lines that do not parse are dropped: the page is
// ours, so they can only come from something else.
#pragma once

#include "user/input_source.h"

#include <string_view>
#include <vector>

namespace display {

struct PageInput {
    std::vector<user::InputEvent> events;
    size_t dropped_characters = 0; // typed, but not in cp1252: each gets a beep
};

// Points are clamped to a screen of width x height.
PageInput parse_browser_input(std::string_view body, int width, int height);

} // namespace display
