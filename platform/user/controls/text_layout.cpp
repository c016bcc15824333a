// Line breaking for the multi-line edit and text measurement for both edit kinds.
#include "user/controls/text_layout.h"

#include <algorithm>

namespace controls {

// Returns the new x rather than a width, because the room a tab takes depends on where it starts.
int CharWidths::advance(unsigned char c, int x) const {
    if (c == '\t') {
        // upper_bound finds a stop strictly beyond x, so a tab already on a stop moves on: with
        // stops 40 and 100, x 40 goes to 100.
        const auto set = std::upper_bound(tab_stops.begin(), tab_stops.end(), x);
        if (set != tab_stops.end())
            return *set;
        // These stops are multiples of tab_stop counted from 0, not from the last single stop:
        // with 32, x 100 goes to 128. The fallback to 1 avoids a division by zero.
        const int stop = tab_stop > 0 ? tab_stop : 1;
        return (x / stop + 1) * stop;
    }
    return x + width[c];
}

int CharWidths::measure(std::string_view text) const {
    int x = 0;
    for (char c : text) {
        x = advance(static_cast<unsigned char>(c), x);
    }
    return x;
}

size_t CharWidths::offset_at(std::string_view text, int x) const {
    int left = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const int right = advance(static_cast<unsigned char>(text[i]), left);
        // The middle of a character divides its two edges. With characters 10 wide, x 14 gives
        // offset 1 and x 15 gives offset 2.
        if (x < (left + right) / 2) {
            return i;
        }
        left = right;
    }
    return text.size();
}

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// Wraps one hard line [begin, end) of text into lines.
void wrap_one(std::string_view text, size_t begin, size_t end, const CharWidths& widths, int width,
              std::vector<LineSpan>& out) {
    size_t start = begin;
    size_t brk = begin; // where the line may end: after the last blank run, begin for none
    int x = 0;
    for (size_t i = begin; i < end; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        x = widths.advance(c, x);
        if (is_blank(static_cast<char>(c))) {
            brk = i + 1;
            continue;
        }
        // Letting the first character of a line through whatever its width means each line takes
        // at least one byte, so the wrapping always advances.
        if (width <= 0 || x <= width || i == start) {
            continue;
        }
        // With characters 10 wide and width 40, "ab cd" overflows at the d. brk is 3, so the line
        // is {0, 3} and the next starts at the c.
        const size_t next = brk > start ? brk : i;
        out.push_back({start, next - start});
        start = next;
        brk = start;
        // Character i is already part of the new line, so x must include it before the loop moves
        // on.
        x = widths.measure(text.substr(start, i + 1 - start));
    }
    out.push_back({start, end - start});
}

} // namespace

std::vector<LineSpan> wrap_lines(std::string_view text, const CharWidths& widths, int width) {
    std::vector<LineSpan> lines;
    size_t begin = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            continue;
        }
        wrap_one(text, begin, i, widths, width, lines);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        begin = i + 1;
    }
    // The rest is added even when empty: "a" followed by CR LF gives {0, 1} and {3, 0}, and empty
    // text gives one empty line.
    wrap_one(text, begin, text.size(), widths, width, lines);
    return lines;
}

size_t line_of(const std::vector<LineSpan>& lines, size_t pos) {
    // The first line whose start lies beyond pos, minus one.
    auto it = std::upper_bound(lines.begin(), lines.end(), pos,
                               [](size_t p, const LineSpan& line) { return p < line.start; });
    if (it == lines.begin()) {
        return 0;
    }
    return static_cast<size_t>(it - lines.begin()) - 1;
}

} // namespace controls
