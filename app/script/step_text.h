// Steps written as script lines, the way the parser reads them back: what a recording is made
// of.
#pragma once

#include "app/script/step.h"

#include <optional>
#include <string>
#include <string_view>

namespace script {

// A text in double quotes, with the escapes a script knows (\" \\ \n \t).
std::string script_text(std::string_view utf8_text);

// The line of a step, without its line end: "busy click \"Cancel\"", "fill 301 \"Ann\"".
// Nothing for a step that no line can write (a key the language has no name for).
std::optional<std::string> step_line(const Action& action, Timing timing = Timing::Idle);

} // namespace script
