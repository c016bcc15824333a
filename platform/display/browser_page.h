// The one page the browser front-end serves: a canvas that shows the session's frames as they
// come and sends the mouse and the keyboard back (see browser_input.h for the lines).
#pragma once

#include <string>
#include <string_view>

namespace display {

std::string browser_page(std::string_view token, int width, int height);

} // namespace display
