// Finding what a script step names in the active window, and reading the texts it compares.
// Every text handed out here is UTF-8; the programs' cp1252 is converted on the way.
#pragma once

#include "app/script/step.h"

#include <win16/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace script {

// The visible controls inside a window, depth first in z (tab) order, so that the controls
// of a page shown as a child dialog are found as well as the window's own.
std::vector<HWND> visible_controls(HWND window);

// A window's text (caption or control text) in UTF-8.
std::string window_text(HWND hwnd);

// Whether a control showing `shown` (UTF-8) is the one a script names `wanted`: the same
// text as written, or the text without its mnemonic marks ("&Continue" shows as "Continue",
// "&&" as "&").
bool text_names_control(std::string_view shown, std::string_view wanted);

// A control's text as it shows: "&Continue" is "Continue", "&&" is "&".
std::string without_mnemonics(std::string_view text);

// The text as a user reads it: CR LF line ends become LF.
std::string normalise_line_ends(std::string_view text);

// A text in a message, in double quotes and escaped as the trace writes texts, so that no
// control character in it reaches the terminal; cut short after 80 characters.
std::string quoted(std::string_view utf8_text);

// How a message calls a target: 101 or "&Continue".
std::string describe(const Target& target);

struct FoundControl {
    HWND hwnd = 0;
    std::string error; // set when hwnd is 0
};

// The control a target names inside window. Several controls may show the same text (a label
// and a button, say); a control that can be operated wins over a static text, and otherwise
// the first in tab order.
FoundControl find_control(HWND window, const Target& target);

} // namespace script
