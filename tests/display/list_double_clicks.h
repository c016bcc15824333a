// A list box in a headless session, for the front-ends' tests: how many double clicks
// (LBN_DBLCLK) it reports for the mouse events a front-end made, fed in as the session would.
#pragma once

#include "user/input_source.h"

#include <vector>

namespace display_test {

// Inside the list's first item, in screen pixels of a screen at least 160 x 120.
inline constexpr POINT kListItem{30, 15};

int list_double_clicks(const std::vector<user::InputEvent>& events);

} // namespace display_test
