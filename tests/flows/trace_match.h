// Comparing a session's trace with the lines a flow expects: each expected line must appear,
// in the given order; the trace may hold other lines between them, since more kinds of events
// may be traced than a flow cares about.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace flows {

// The expected lines of a file: blank lines and lines starting with '#' are left out.
std::vector<std::string> expected_lines(std::string_view text);

// Empty when every expected line is found in order; otherwise says which one is missing and
// what the trace holds after the last match.
std::string match_trace(std::string_view trace, const std::vector<std::string>& expected);

} // namespace flows
