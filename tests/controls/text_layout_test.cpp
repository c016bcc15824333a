// Line breaking and measuring of the multi-line edit, with every character 10 pixels wide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "user/controls/text_layout.h"

namespace controls {
namespace {

// Every byte value gets width 10. Tab stops lie 40 apart, that is, every four characters.
CharWidths fixed_widths() {
    CharWidths w;
    w.width.fill(10);
    w.tab_stop = 40;
    return w;
}

// Gives the text of each line. Break characters lie between the spans and so drop out, while
// blanks hanging past the edge belong to their line and stay.
std::vector<std::string> lines_of(const std::string& text, int width) {
    std::vector<std::string> out;
    for (const LineSpan& l : wrap_lines(text, fixed_widths(), width)) {
        out.push_back(text.substr(l.start, l.length));
    }
    return out;
}

struct WrapCase {
    const char* name;
    const char* text;
    int width;
    std::vector<std::string> expected;
};

class Wrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wrap, BreaksLines) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(lines_of(c.text, c.width), c.expected) << c.name;
}

// At width 70 "aaa bbb" fills the line exactly and its blank hangs over; at 60 only "aaa" fits. In
// the tab case a ends at 10, the tab runs to 40 and bcd to 70, so efg wraps.
const WrapCase wrap_cases[] = {
    {"empty text is one line", "", 100, {""}},
    {"CR LF breaks", "ab\r\ncd", 100, {"ab", "cd"}},
    {"lone LF and CR break too", "a\nb\rc", 100, {"a", "b", "c"}},
    {"trailing break gives an empty last line", "ab\r\n", 100, {"ab", ""}},
    {"blank lines are kept", "a\r\n\r\nb", 100, {"a", "", "b"}},
    {"fits exactly", "abcde", 50, {"abcde"}},
    {"two words fit exactly", "aaa bbb ccc", 70, {"aaa bbb ", "ccc"}},
    {"wraps at the last blank that fits", "aaa bbb ccc", 60, {"aaa ", "bbb ", "ccc"}},
    {"blanks hang past the edge", "aaa    bbb", 40, {"aaa    ", "bbb"}},
    {"a long word is cut", "abcdefghij", 40, {"abcd", "efgh", "ij"}},
    {"a long word after a short one", "ab cdefghij", 40, {"ab ", "cdef", "ghij"}},
    {"no width: no wrapping", "aaa bbb ccc", 0, {"aaa bbb ccc"}},
    {"a tab counts to its stop", "a\tbcd efg", 70, {"a\tbcd ", "efg"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Wrap, ::testing::ValuesIn(wrap_cases));

TEST(Wrap, SpansCoverTheTextInOrder) {
    std::string text;
    // The text starts with a break and has another after every 16 words. Four words take 190
    // pixels without the last blank and five take 240, so at 230 each stretch also wraps.
    for (int i = 0; i < 3000; ++i) {
        text += (i % 17 == 0) ? "\r\n" : "word ";
    }
    const auto lines = wrap_lines(text, fixed_widths(), 230);
    size_t pos = 0;
    for (const LineSpan& l : lines) {
        // A start before pos would mean that two lines share text.
        ASSERT_GE(l.start, pos);
        // Between spans only line breaks are skipped.
        for (size_t k = pos; k < l.start; ++k) {
            ASSERT_TRUE(text[k] == '\r' || text[k] == '\n') << "offset " << k;
        }
        // Without the blanks that hang past the edge, every line fits.
        std::string_view line = std::string_view(text).substr(l.start, l.length);
        // Only blanks at the end may pass the edge; those inside the line count towards its width.
        while (!line.empty() && line.back() == ' ') {
            line.remove_suffix(1);
        }
        EXPECT_LE(fixed_widths().measure(line), 230);
        pos = l.start + l.length;
    }
    // The text ends in a word, so the last span must reach its very end; nothing is lost after it.
    EXPECT_EQ(pos, text.size());
}

TEST(Measure, TabsAndOffsets) {
    const CharWidths w = fixed_widths();
    EXPECT_EQ(w.measure("ab"), 20);
    // a ends at 10, the tab moves on to 40, and b ends at 50.
    EXPECT_EQ(w.measure("a\tb"), 50);
    EXPECT_EQ(w.measure("abcd\t"), 80) << "a tab on a stop goes to the next one";
    EXPECT_EQ(w.offset_at("abc", 0), 0u);
    // The nearer gap between characters wins: 4 is closer to 0 than to 10, while 6 is closer to
    // 10. Past the end the answer is the text's length.
    EXPECT_EQ(w.offset_at("abc", 4), 0u);
    EXPECT_EQ(w.offset_at("abc", 6), 1u);
    EXPECT_EQ(w.offset_at("abc", 100), 3u);
}

TEST(LineOf, FindsTheLineHoldingAnOffset) {
    // Offsets 3 and 4 are the break after the first line, and offset 3 still counts as that line's
    // end. Offset 9 ends the second line but also starts the empty third, which wins. Offsets past
    // the end give the last line.
    const std::vector<LineSpan> lines{{0, 3}, {5, 4}, {9, 0}};
    EXPECT_EQ(line_of(lines, 0), 0u);
    EXPECT_EQ(line_of(lines, 3), 0u);
    EXPECT_EQ(line_of(lines, 5), 1u);
    EXPECT_EQ(line_of(lines, 9), 2u);
    EXPECT_EQ(line_of(lines, 50), 2u);
}

} // namespace
} // namespace controls
