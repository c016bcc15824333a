// The single-line edit through its messages and keyboard and mouse input.
#include <string>
#include <vector>

#include "controls_fixture.h"

namespace controls::testing {
namespace {

// Puts an edit control through typing, caret keys, selection messages and mouse input, and checks
// its text, selection and notifications. The table of input cases replays a list of steps on a
// fresh control whose caret starts at 0, then compares the final text and selection. The tests
// after it cover what needs a particular style, width or order of checks. Notes pile up in the
// fixture until they are taken, so tests that count them first discard those from setting up.
constexpr DWORD single = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

class EditTest : public ControlsTest {
  protected:
    // The height is fixed, while the width can be chosen because the scrolling tests depend on how
    // much text fits.
    HWND edit(const char* text = "", DWORD style = single, int width = 120) {
        return make("edit", text, style, width, 20);
    }
};

// One step of input: a string of characters, or a key (with Shift or Ctrl held).
struct Step {
    // Chars uses the chars member; the three key kinds use vk and leave chars empty.
    enum Kind { Chars, Key, ShiftKey, CtrlKey } kind;
    const char* chars;
    int vk;
};
Step chars(const char* c) {
    return {Step::Chars, c, 0};
}
Step press_key(int vk) {
    return {Step::Key, "", vk};
}
Step shift(int vk) {
    return {Step::ShiftKey, "", vk};
}
Step ctrl(int vk) {
    return {Step::CtrlKey, "", vk};
}

// The steps run in order, and only the state after the last one is compared. Equal sel_start and
// sel_end give the position of the caret.
struct InputCase {
    const char* name;
    const char* initial;
    std::vector<Step> steps;
    const char* expected;
    int sel_start;
    int sel_end;
};

class EditInput : public EditTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(EditInput, EditsTheText) {
    const InputCase& c = GetParam();
    const HWND e = edit(c.initial);
    SetFocus(e);
    // Places the caret at the start explicitly, so that no row depends on where focusing the
    // control leaves it.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 0));
    for (const Step& s : c.steps) {
        switch (s.kind) {
        case Step::Chars:
            type(e, s.chars);
            break;
        case Step::Key:
            key(e, s.vk);
            break;
        case Step::ShiftKey:
            key_with(VK_SHIFT, e, s.vk);
            break;
        case Step::CtrlKey:
            key_with(VK_CONTROL, e, s.vk);
            break;
        }
    }
    EXPECT_EQ(text_of(e), c.expected) << c.name;
    EXPECT_EQ(selection(e), std::make_pair(c.sel_start, c.sel_end)) << c.name;
}

// Offsets count bytes. In "Left and Right" the caret goes 1, 2, 1, so the hyphen lands after "a"
// and the caret ends at 2. In the Ctrl+Right row it jumps to 4, the start of "two", and the typed
// bar moves it to 5. The cp1252 literals are split before the "e" because a hex escape swallows
// every hex digit after it, and "e" is one. They hold 8 bytes, which gives the caret position 8.
const InputCase input_cases[] = {
    {"typing into an empty field", "", {chars("C:\\QLX4")}, "C:\\QLX4", 7, 7},
    {"typing at the start", "bc", {chars("a")}, "abc", 1, 1},
    {"Backspace", "abc", {press_key(VK_END), chars("\b")}, "ab", 2, 2},
    {"Backspace at the start", "abc", {chars("\b")}, "abc", 0, 0},
    {"Delete", "abc", {press_key(VK_DELETE)}, "bc", 0, 0},
    {"Delete at the end", "abc", {press_key(VK_END), press_key(VK_DELETE)}, "abc", 3, 3},
    {"Home and End",
     "abc",
     {press_key(VK_END), chars("x"), press_key(VK_HOME), chars("y")},
     "yabcx",
     1,
     1},
    {"Left and Right",
     "abc",
     {press_key(VK_RIGHT), press_key(VK_RIGHT), press_key(VK_LEFT), chars("-")},
     "a-bc",
     2,
     2},
    {"Right stops at the end",
     "ab",
     {press_key(VK_RIGHT), press_key(VK_RIGHT), press_key(VK_RIGHT)},
     "ab",
     2,
     2},
    {"Shift+Right selects", "abcd", {shift(VK_RIGHT), shift(VK_RIGHT)}, "abcd", 0, 2},
    {"typing replaces the selection",
     "abcd",
     {shift(VK_RIGHT), shift(VK_RIGHT), chars("X")},
     "Xcd",
     1,
     1},
    {"Shift+End selects to the end", "abcd", {press_key(VK_RIGHT), shift(VK_END)}, "abcd", 1, 4},
    {"Shift+Home from the end", "abcd", {press_key(VK_END), shift(VK_HOME)}, "abcd", 0, 4},
    {"Backspace removes the selection", "abcd", {shift(VK_END), chars("\b")}, "", 0, 0},
    {"Delete removes the selection",
     "abcd",
     {press_key(VK_RIGHT), shift(VK_RIGHT), press_key(VK_DELETE)},
     "acd",
     1,
     1},
    {"Left ends a selection at its start",
     "abcd",
     {press_key(VK_END), shift(VK_LEFT), shift(VK_LEFT), press_key(VK_LEFT)},
     "abcd",
     2,
     2},
    {"Ctrl+Right goes to the next word", "one two", {ctrl(VK_RIGHT), chars("|")}, "one |two", 5, 5},
    {"cp1252 letters",
     "",
     {chars("Gr\xFC\xDF"
            "e \xE9\x92")},
     "Gr\xFC\xDF"
     "e \xE9\x92",
     8,
     8},
    {"control characters are not typed", "", {chars("a\tb\x01")}, "ab", 2, 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, EditInput, ::testing::ValuesIn(input_cases));

TEST_F(EditTest, NotifiesChangesAndFocus) {
    const HWND e = edit("abc");
    // Creating the control may already have notified the parent; only what follows should count.
    take_notes();
    SetFocus(e);
    EXPECT_EQ(count(EN_SETFOCUS), 1);
    type(e, "de");
    // The key comes before the count, so that a note wrongly sent for moving the caret would make
    // it 3.
    key(e, VK_LEFT);
    EXPECT_EQ(count(EN_CHANGE), 2) << "one per character; moving the caret is no change";
    key(e, VK_HOME);
    type(e, "\b");
    EXPECT_EQ(count(EN_CHANGE), 0) << "Backspace at the start changes nothing";
    // Moving the focus to the parent takes it from the control, which has held it since SetFocus
    // above.
    SetFocus(parent());
    EXPECT_EQ(count(EN_KILLFOCUS), 1);
}

TEST_F(EditTest, SetTextResetsTheCaretAndNotifies) {
    const HWND e = edit("old");
    SetFocus(e);
    // Moves the caret to 3, so that the check for 0 shows a real reset.
    key(e, VK_END);
    take_notes();
    SetWindowText(e, "new text");
    EXPECT_EQ(text_of(e), "new text");
    EXPECT_EQ(selection(e), std::make_pair(0, 0));
    EXPECT_EQ(count(EN_CHANGE), 1);
    EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 8);
    // Room for 3 characters and the terminator. The number returned leaves out the terminator, so
    // it is 3 although 4 bytes are written.
    char small[4];
    EXPECT_EQ(GetWindowText(e, small, sizeof small), 3);
    EXPECT_STREQ(small, "new");
}

TEST_F(EditTest, SelectionMessages) {
    const HWND e = edit("abcdef");
    // 0xFFFF is -1 in the 16-bit half of lparam that holds the end.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    EXPECT_EQ(selection(e), std::make_pair(0, 6)) << "end -1 selects to the end";
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(4, 2));
    EXPECT_EQ(selection(e), std::make_pair(2, 4)) << "reported start first";
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(1, 99));
    EXPECT_EQ(selection(e), std::make_pair(1, 6)) << "clamped to the text";
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(2, 4));
    // Replaces "cd", from 2 to 4, with three characters, so the caret ends at 2 + 3 = 5.
    SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("XYZ"));
    EXPECT_EQ(text_of(e), "abXYZef");
    EXPECT_EQ(selection(e), std::make_pair(5, 5));
    // Here -1 stands in the start's half. It drops the selection without moving the caret, so the
    // 5 left by the replacement is still expected.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0xFFFF, 0));
    EXPECT_EQ(selection(e), std::make_pair(5, 5)) << "start -1 removes the selection";
    EXPECT_NE(SendMessage(e, EM_GETMODIFY, 0, 0), 0);
}

TEST_F(EditTest, LimitStopsTypingAndSaysSo) {
    const HWND e = edit("");
    SendMessage(e, EM_LIMITTEXT, 5, 0);
    SetFocus(e);
    take_notes();
    // Five of the seven characters fit. The sixth and seventh are each refused with a notification
    // of their own, hence the count of 2.
    type(e, "1234567");
    EXPECT_EQ(text_of(e), "12345");
    EXPECT_EQ(count(EN_MAXTEXT), 2);
    // The limit holds for what the user enters; text set by the program may exceed it.
    SetWindowText(e, "a text longer than the limit");
    EXPECT_EQ(text_of(e), "a text longer than the limit") << "the program's own text is not cut";
}

TEST_F(EditTest, UpperCaseStyle) {
    const HWND e = edit("", single | ES_UPPERCASE);
    SetFocus(e);
    // The last letter lies outside ASCII: 0xE9 must become 0xC9, its capital in cp1252.
    type(e, "d:\\fonts \xE9");
    EXPECT_EQ(text_of(e), "D:\\FONTS \xC9");
}

TEST_F(EditTest, ReadOnlyTakesNoTyping) {
    const HWND e = edit("fixed", single | ES_READONLY);
    SetFocus(e);
    // Characters and the Delete key reach the control by different messages, so both ways of
    // changing the text are tried.
    type(e, "xy\b");
    key(e, VK_DELETE);
    EXPECT_EQ(text_of(e), "fixed");
}

TEST_F(EditTest, DialogCodes) {
    EXPECT_EQ(SendMessage(edit(), WM_GETDLGCODE, 0, 0),
              DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL);
    const HWND multi = edit("", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY | WS_VSCROLL);
    // Only the named bits are tested here, so the multi-line control may report others as well.
    EXPECT_EQ(SendMessage(multi, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
    EXPECT_EQ(SendMessage(multi, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL, 0)
        << "tabbing in selects nothing";
}

// The caret stays inside the field while the text scrolls under it.
TEST_F(EditTest, AutoScrollKeepsTheCaretInView) {
    // Narrow enough that 40 wide letters cannot fit, which forces the text to scroll.
    const HWND e = edit("", single, 60);
    SetFocus(e);
    RECT client;
    GetClientRect(e, &client);
    POINT caret{};
    for (int i = 0; i < 40; ++i) {
        // The caret is checked after every letter, since a view that lags behind and catches up
        // later would pass a check made only at the end.
        type(e, "W");
        GetCaretPos(&caret);
        ASSERT_GE(caret.x, client.left) << "after " << i + 1 << " characters";
        ASSERT_LT(caret.x, client.right) << "after " << i + 1 << " characters";
    }
    key(e, VK_HOME);
    GetCaretPos(&caret);
    const int home_x = caret.x;
    // A small bound rather than 0, which leaves room for a margin before the first character.
    EXPECT_LT(home_x, 6) << "Home scrolls back to the first character";
    key(e, VK_END);
    GetCaretPos(&caret);
    EXPECT_GT(caret.x, client.right / 2) << "End shows the end of the text";
    EXPECT_LT(caret.x, client.right);
    EXPECT_EQ(text_of(e), std::string(40, 'W'));
}

TEST_F(EditTest, WithoutAutoScrollTypingStopsAtTheEdge) {
    // The style lacks ES_AUTOHSCROLL, so the width of the field limits the text.
    const HWND e = edit("", WS_CHILD | WS_VISIBLE | WS_BORDER, 40);
    SetFocus(e);
    type(e, std::string(30, 'W'));
    const std::string text = text_of(e);
    // How many letters fit depends on the font, so the test asks only that some were taken and
    // some refused.
    EXPECT_GT(text.size(), 0u);
    EXPECT_LT(text.size(), 30u);
}

TEST_F(EditTest, MouseSelects) {
    const HWND e = edit("abcdefgh", single, 200);
    // The click must both give the control the focus and put the caret before the first letter.
    press(e, 1, 10);
    release(e, 1, 10);
    EXPECT_EQ(GetFocus(), e);
    EXPECT_EQ(selection(e), std::make_pair(0, 0));
    // A fresh press in the same place, so it starts a drag and not a double click.
    press(e, 1, 10);
    move(e, 190, 10);
    release(e, 190, 10);
    EXPECT_EQ(selection(e), std::make_pair(0, 8)) << "a drag past the end selects all";
    // The first press of the pair drops the selection left by the drag, as the plain click above
    // shows, so the 0 to 8 found afterwards comes from the double click. The text has no spaces
    // and is one word.
    double_click(e, 1, 10);
    EXPECT_EQ(selection(e), std::make_pair(0, 8)) << "a double click selects the word";
}

} // namespace
} // namespace controls::testing
