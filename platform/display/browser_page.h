// The pages the browser front-end serves: the session's own, a canvas that shows the frames
// and sends the mouse and the keyboard back (browser_input.h, browser_front_end.h), and the
// one a wrong or stale address gets, which says what happened and where the right address is.
#pragma once

#include <string>
#include <string_view>

namespace display {

std::string browser_page(std::string_view token, int width, int height);
std::string refused_page();

} // namespace display
