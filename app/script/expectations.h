// Checking an expectation step against the session as it is now.
#pragma once

#include "app/script/step.h"

#include <optional>
#include <string>

namespace script {

// What the checks know beyond the windows: whether the program has ended, and how.
struct ProgramState {
    std::optional<int> exit_code; // set once the program has ended
    bool session_over = false;    // the session has ended, and with it a program still running
};

// Empty when the expectation holds; otherwise what was found instead.
std::string check_expectation(const Action& expectation, const ProgramState& program);

} // namespace script
