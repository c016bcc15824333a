/*
 * Finds the expected lines in a trace with one forward scan that never goes back. Expected text
 * and trace are cut by the same splitter, so CRLF and LF endings compare equal.
 */
#include "trace_match.h"

namespace flows {

namespace {

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a last newline end is npos, and end + 1 would wrap to 0, remove nothing and loop
        // forever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
    }
    return lines;
}

} // namespace

std::vector<std::string> expected_lines(std::string_view text) {
    std::vector<std::string> out;
    // Only a '#' in the first column drops a line; an indented one stays expected.
    for (auto& line : lines_of(text))
        if (line.find_first_not_of(" \t") != std::string::npos && line[0] != '#')
            out.push_back(std::move(line));
    return out;
}

std::string match_trace(std::string_view trace, const std::vector<std::string>& expected) {
    auto lines = lines_of(trace);
    size_t next = 0;
    for (size_t e = 0; e < expected.size(); ++e) {
        size_t found = next;
        while (found < lines.size() && lines[found] != expected[e])
            ++found;
        if (found == lines.size()) {
            // The number counts kept lines from 1, not lines of the expected file.
            std::string report = "expected line " + std::to_string(e + 1) +
                                 " not found: " + expected[e] +
                                 "\ntrace after the previous match:\n";
            for (size_t i = next; i < lines.size() && i < next + 20; ++i)
                report += "  " + lines[i] + "\n";
            return report;
        }
        next = found + 1;
    }
    return {};
}

} // namespace flows
