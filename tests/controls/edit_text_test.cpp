// Editing operations on an edit control's text, without a window.
#include <gtest/gtest.h>

#include "user/controls/edit_text.h"

namespace controls {
namespace {

enum class Op { Type, Backspace, Delete };

// One row of the table. An anchor above the caret is a selection made backwards, equal ones are a
// plain caret, and typed is read only for Op::Type.
struct EditCase {
    const char* name;
    const char* text;
    size_t anchor;
    size_t caret;
    Op op;
    const char* typed;
    const char* expected;
    size_t expected_caret;
};

class EditTextOps : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditTextOps, ChangesTextAndCaret) {
    const EditCase& c = GetParam();
    EditText t;
    t.set_text(c.text);
    t.set_selection(c.anchor, c.caret);
    switch (c.op) {
    case Op::Type:
        t.replace_selection(c.typed);
        break;
    case Op::Backspace:
        t.erase_backward();
        break;
    case Op::Delete:
        t.erase_forward();
        break;
    }
    EXPECT_EQ(t.text(), c.expected) << c.name;
    EXPECT_EQ(t.caret(), c.expected_caret) << c.name;
    // Holds for each operation, also for those that change nothing: afterwards there is only a
    // caret.
    EXPECT_FALSE(t.has_selection()) << c.name;
}

// Offsets count bytes, and CR LF takes two of them. In "ab\r\ncd" Backspace at 4 and Delete at 2
// both remove bytes 2 and 3 and leave the caret at 2. The \xDF literals are split before the "e",
// which would otherwise be read as a further hex digit of the escape.
const EditCase edit_cases[] = {
    {"type at the end", "abc", 3, 3, Op::Type, "d", "abcd", 4},
    {"type in the middle", "abc", 1, 1, Op::Type, "X", "aXbc", 2},
    {"type over a selection", "abcdef", 1, 4, Op::Type, "Z", "aZef", 2},
    {"type over a backward selection", "abcdef", 4, 1, Op::Type, "Z", "aZef", 2},
    {"backspace one", "abc", 2, 2, Op::Backspace, "", "ac", 1},
    {"backspace at the start does nothing", "abc", 0, 0, Op::Backspace, "", "abc", 0},
    {"backspace removes the selection", "abcdef", 1, 5, Op::Backspace, "", "af", 1},
    {"backspace takes a whole line break", "ab\r\ncd", 4, 4, Op::Backspace, "", "abcd", 2},
    {"delete one", "abc", 1, 1, Op::Delete, "", "ac", 1},
    {"delete at the end does nothing", "abc", 3, 3, Op::Delete, "", "abc", 3},
    {"delete removes the selection", "abcdef", 5, 1, Op::Delete, "", "af", 1},
    {"delete takes a whole line break", "ab\r\ncd", 2, 2, Op::Delete, "", "abcd", 2},
    {"cp1252 bytes are kept", "Stra", 4, 4, Op::Type,
     "\xDF"
     "e",
     "Stra\xDF"
     "e",
     6},
};

INSTANTIATE_TEST_SUITE_P(Cases, EditTextOps, ::testing::ValuesIn(edit_cases));

TEST(EditText, LimitCutsWhatIsTypedButNotWhatTheProgramSets) {
    EditText t;
    t.set_limit(5);
    t.set_text("abc");
    // Three of five places are taken, so "defgh" is cut to "de". The call still answers true
    // because something went in; it answers false once the text is full.
    t.move_caret(3, Extend::No);
    EXPECT_TRUE(t.replace_selection("defgh"));
    EXPECT_EQ(t.text(), "abcde");
    EXPECT_FALSE(t.replace_selection("x")) << "full: nothing more goes in";
    // The selected text goes before the room is measured: "abcde" loses "ab", three bytes remain,
    // and the limit of 5 lets in "XY" but not "Z".
    t.set_selection(0, 2);
    EXPECT_TRUE(t.replace_selection("XYZ")) << "typing over a selection";
    EXPECT_EQ(t.text(), "XYcde") << "the selection frees two places, so two of three fit";
}

TEST(EditText, SelectionClampsAndAvoidsTheMiddleOfALineBreak) {
    EditText t;
    t.set_text("ab\r\ncd");
    // The end is cut from 99 to the text's length, 6.
    t.set_selection(0, 99);
    EXPECT_EQ(t.sel_start(), 0u);
    EXPECT_EQ(t.sel_end(), 6u);
    // CR is at 2 and LF at 3, so a caret at 3 would split the pair. Steps cross it whole as well:
    // right from 2 gives 4, left from 4 gives 2.
    t.move_caret(3, Extend::No);
    EXPECT_EQ(t.caret(), 2u) << "between CR and LF moves before the CR";
    EXPECT_EQ(t.step_right(2), 4u);
    EXPECT_EQ(t.step_left(4), 2u);
}

TEST(EditText, WordSteps) {
    EditText t;
    t.set_text("one two  three");
    // A step right lands on the start of the next word, past all the blanks between: from 4 it
    // crosses "two" and both spaces to 9. A step left goes to the start of the word before, or of
    // the current one when inside it, as from 2 to 0.
    EXPECT_EQ(t.word_right(0), 4u);
    EXPECT_EQ(t.word_right(4), 9u);
    EXPECT_EQ(t.word_left(14), 9u);
    EXPECT_EQ(t.word_left(9), 4u);
    EXPECT_EQ(t.word_left(2), 0u);
}

} // namespace
} // namespace controls
