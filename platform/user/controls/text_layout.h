// Measuring and wrapping the text of an edit control. Widths come from a per-byte table taken
// from the control's font once, so that laying out tens of kilobytes is one pass.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace controls {

struct CharWidths {
    std::array<int16_t, 256> width{};
    int tab_stop = 32;          // distance between tab stops, in pixels
    std::vector<int> tab_stops; // stops set one by one, ascending; past the last, every tab_stop

    int advance(unsigned char c, int x) const;
    // The x where `text` ends when it starts at x 0; a tab goes to the next tab stop.
    int measure(std::string_view text) const;
    // The offset in `text` whose left edge is nearest to x.
    size_t offset_at(std::string_view text, int x) const;
};

// One line as the control shows it: bytes [start, start + length) of the text, without the
// line break that may follow.
struct LineSpan {
    size_t start = 0;
    size_t length = 0;
};

// Lines are broken at CR LF (also a lone CR or LF) and, when width > 0, wrapped at the last
// blank that fits; a word longer than the width is cut where it overflows. Blanks that end a
// wrapped line hang past the edge rather than starting the next line. Always one line at least.
std::vector<LineSpan> wrap_lines(std::string_view text, const CharWidths& widths, int width);

// The index of the line that holds byte offset pos (the last line for the end of the text).
size_t line_of(const std::vector<LineSpan>& lines, size_t pos);

} // namespace controls
