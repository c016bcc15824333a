// What the session tells its pages, as the JSON text messages of the page's socket:
//
//   {"role":"driving"}                      this page's input reaches the session
//   {"role":"watching","driver":BOOL}       another page drives (or, false, none does now)
//   {"role":"taken"}                        another page took over from this one
//   {"beep":true}                           the session beeped (MessageBeep)
//   {"clipboard":"TEXT"}                    text the session copied, for the host's clipboard
//   {"ended":true,"status":N,"summary":"TEXT"}   the session is over, with quillex's status
#pragma once

#include "display/driving_pages.h"

#include <string>
#include <string_view>

namespace display::news {

std::string role(DrivingPages::Role role, bool anyone_drives);
std::string beep();
std::string clipboard(std::string_view utf8);
std::string ended(int status, std::string_view utf8_summary);

// A JSON string literal of UTF-8 text, quotes included.
std::string json_string(std::string_view utf8);

} // namespace display::news
