// Edit controls and the clipboard: the keys and messages that copy, cut, paste and clear, on
// single-line, multi-line and read-only controls, within the control's limit.
#include <cstring>
#include <optional>
#include <string>

#include "controls_fixture.h"

namespace controls::testing {
namespace {

// Drives real edit controls through keys, messages and the mouse, and compares the text, the
// selection and the clipboard afterwards. Most of it is a table: each row sets up a control, a
// selection and the clipboard, makes one request and states all three results. The separate tests
// hold what a row cannot express, such as the length limit, notifications, a clipboard held open
// by another window and selecting by mouse. The two clipboard helpers open and close the clipboard
// themselves, so they must not be called while a test keeps it open.
constexpr DWORD single = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD multi = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE;
constexpr DWORD read_only = single | ES_READONLY;
constexpr DWORD read_only_multi = multi | ES_READONLY;

// What the clipboard holds as text; nothing when it holds none.
using Clip = std::optional<std::string>;

class EditClipboardTest : public ControlsTest {
  protected:
    // Replaces whatever the clipboard held. With no text it is left emptied, which is how a row
    // starts from a clipboard without text.
    void put_on_clipboard(const Clip& text) {
        // A failure here leaves only this helper; the calling test goes on with the clipboard as
        // it was.
        ASSERT_TRUE(OpenClipboard(parent()));
        EmptyClipboard();
        if (text) {
            // The size counts the terminator, because CF_TEXT is text that ends at a zero byte.
            const HGLOBAL block =
                GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(text->size() + 1));
            std::memcpy(GlobalLock(block), text->c_str(), text->size() + 1);
            GlobalUnlock(block);
            // From here on the block belongs to the clipboard, so it is not freed here.
            SetClipboardData(CF_TEXT, block);
        }
        CloseClipboard();
    }
    // Returns no value when there is no CF_TEXT, which differs from an empty string.
    Clip on_clipboard() {
        EXPECT_TRUE(OpenClipboard(parent()));
        Clip text;
        if (const HANDLE block = GetClipboardData(CF_TEXT)) {
            // The text is copied into the string while the block is locked; the block stays the
            // clipboard's and must not be used after closing.
            text = static_cast<const char*>(GlobalLock(block));
            GlobalUnlock(block);
        }
        CloseClipboard();
        return text;
    }
};

// How the user or the program asks: a key with Ctrl or Shift held, or a message.
struct Ask {
    enum Kind { Ctrl, Shift, Message } kind;
    // A virtual key for Ctrl and Shift, a message number for Message.
    UINT code;
};
constexpr Ask ctrl(UINT vk) {
    return {Ask::Ctrl, vk};
}
constexpr Ask shift(UINT vk) {
    return {Ask::Shift, vk};
}
constexpr Ask message(UINT msg) {
    return {Ask::Message, msg};
}

// The state before, one request, and the state expected after. The selection is given as offsets
// in bytes, with the end not included, so 1 to 4 of "Quillex" is "uil".
struct ClipCase {
    const char* name;
    DWORD style;
    const char* text;
    int sel_start;
    int sel_end;
    Clip before;
    Ask ask;
    const char* expected_text;
    int expected_start;
    int expected_end;
    Clip after;
};

// The parameter is added in a class of its own, so that the tests written on EditClipboardTest run
// once and need no parameter.
class EditClipboard : public EditClipboardTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(EditClipboard, DoesWhatItIsAsked) {
    const ClipCase& c = GetParam();
    const HWND e = make("edit", c.text, c.style, 200, (c.style & ES_MULTILINE) ? 60 : 20);
    // The focus comes before the selection. key_with then finds the control focused and leaves the
    // focus alone, so the key acts on exactly the selection set here.
    SetFocus(e);
    // In Win16 both ends travel in lparam, the start in the low word and the end in the high word.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(c.sel_start, c.sel_end));
    put_on_clipboard(c.before);
    switch (c.ask.kind) {
    case Ask::Ctrl:
        key_with(VK_CONTROL, e, static_cast<int>(c.ask.code));
        break;
    case Ask::Shift:
        key_with(VK_SHIFT, e, static_cast<int>(c.ask.code));
        break;
    case Ask::Message:
        SendMessage(e, c.ask.code, 0, 0);
        break;
    }
    EXPECT_EQ(text_of(e), c.expected_text) << c.name;
    EXPECT_EQ(selection(e), std::make_pair(c.expected_start, c.expected_end)) << c.name;
    // Checked in every row, so a request that should leave the clipboard alone is caught if it
    // does not.
    EXPECT_EQ(on_clipboard(), c.after) << c.name;
}

// As the state before, it empties the clipboard; as the state after, it demands that no text is
// there. It stands above the table because the rows copy it when they are initialised.
const Clip none;
// CR and LF count as two positions. Cutting 3 to 8 of "one\r\ntwo" therefore takes the line end
// along with "two" and leaves the caret at 3. After a paste the caret stands behind the new text:
// "FONTS" over 3 to 7 ends at 3 + 5 = 8. In the row with mixed line ends, the 7 bytes pasted
// become three lines of one letter and CR LF each, so the caret ends at 9, while the clipboard
// keeps its own 7 bytes.
const ClipCase clip_cases[] = {
    // Copy: the selection goes to the clipboard, the text stays.
    {"Ctrl+C copies", single, "Quillex", 1, 4, "old", ctrl('C'), "Quillex", 1, 4, "uil"},
    {"Ctrl+Insert copies", single, "Quillex", 0, 7, none, ctrl(VK_INSERT), "Quillex", 0, 7,
     "Quillex"},
    {"WM_COPY copies", single, "Quillex", 2, 5, none, message(WM_COPY), "Quillex", 2, 5, "ill"},
    {"nothing selected, nothing copied", single, "Quillex", 3, 3, "old", ctrl('C'), "Quillex", 3, 3,
     "old"},
    {"lines are copied as they are", multi, "one\r\ntwo", 0, 8, none, ctrl('C'), "one\r\ntwo", 0, 8,
     "one\r\ntwo"},
    // Cut: copied, then removed.
    {"Ctrl+X cuts", single, "Quillex", 1, 4, none, ctrl('X'), "Qlex", 1, 1, "uil"},
    {"Shift+Delete cuts", single, "Quillex", 4, 7, none, shift(VK_DELETE), "Quil", 4, 4, "lex"},
    {"WM_CUT cuts", multi, "one\r\ntwo", 3, 8, none, message(WM_CUT), "one", 3, 3, "\r\ntwo"},
    {"nothing selected, nothing cut", single, "Quillex", 2, 2, "old", shift(VK_DELETE), "Quillex",
     2, 2, "old"},
    // Paste: the clipboard's text in place of the selection.
    {"Ctrl+V pastes over the selection", single, "C:\\QLX4", 3, 7, "FONTS", ctrl('V'), "C:\\FONTS",
     8, 8, "FONTS"},
    {"Shift+Insert pastes at the caret", single, "C:\\", 3, 3, "QLX4", shift(VK_INSERT), "C:\\QLX4",
     7, 7, "QLX4"},
    {"WM_PASTE pastes", single, "", 0, 0, "x", message(WM_PASTE), "x", 1, 1, "x"},
    {"an empty clipboard pastes nothing", single, "abc", 1, 2, none, ctrl('V'), "abc", 1, 2, none},
    {"a single line stops at the first line end", single, "", 0, 0, "one\r\ntwo", ctrl('V'), "one",
     3, 3, "one\r\ntwo"},
    {"a lone LF ends the line too", single, "", 0, 0, "one\ntwo", ctrl('V'), "one", 3, 3,
     "one\ntwo"},
    {"many lines keep their lines, each ending in CR LF", multi, "", 0, 0, "a\nb\rc\r\n",
     shift(VK_INSERT), "a\r\nb\r\nc\r\n", 9, 9, "a\nb\rc\r\n"},
    {"a paste in upper case where the style says so", single | ES_UPPERCASE, "", 0, 0, "d:\\fonts",
     ctrl('V'), "D:\\FONTS", 8, 8, "d:\\fonts"},
    // Clear: removed, the clipboard untouched.
    {"WM_CLEAR removes the selection", single, "Quillex", 1, 4, "old", message(WM_CLEAR), "Qlex", 1,
     1, "old"},
    // Read-only controls copy and do nothing else.
    {"read-only copies", read_only, "fixed", 0, 3, none, ctrl(VK_INSERT), "fixed", 0, 3, "fix"},
    {"read-only multi-line copies", read_only_multi, "one\r\ntwo", 5, 8, none, message(WM_COPY),
     "one\r\ntwo", 5, 8, "two"},
    {"read-only does not cut", read_only, "fixed", 0, 3, none, ctrl('X'), "fixed", 0, 3, none},
    {"read-only does not cut by message", read_only_multi, "one", 0, 3, none, message(WM_CUT),
     "one", 0, 3, none},
    {"read-only does not paste", read_only, "fixed", 0, 3, "new", shift(VK_INSERT), "fixed", 0, 3,
     "new"},
    {"read-only multi-line does not paste", read_only_multi, "one", 0, 3, "new", ctrl('V'), "one",
     0, 3, "new"},
    {"read-only does not clear", read_only, "fixed", 0, 3, none, message(WM_CLEAR), "fixed", 0, 3,
     none},
};

// The generated test names carry only the row's index, which is why the checks print the row's
// name.
INSTANTIATE_TEST_SUITE_P(Cases, EditClipboard, ::testing::ValuesIn(clip_cases));

TEST_F(EditClipboardTest, APasteKeepsWithinTheLimitAndSaysSo) {
    const HWND e = make("edit", "abc", single, 200, 20);
    // With 3 characters present, a limit of 6 leaves room for 3 of the 5 on the clipboard.
    SendMessage(e, EM_LIMITTEXT, 6, 0);
    SetFocus(e);
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(3, 3));
    put_on_clipboard("12345");
    // Drops the notes from creating and focusing the control, so that the counts below see the
    // paste alone.
    take_notes();
    key_with(VK_SHIFT, e, VK_INSERT);
    EXPECT_EQ(text_of(e), "abc123");
    EXPECT_EQ(count(EN_MAXTEXT), 1);
    // Replacing "abc" leaves 3 characters, so again 3 of the 5 fit and the text becomes "123" +
    // "123".
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 3));
    key_with(VK_CONTROL, e, 'V');
    EXPECT_EQ(text_of(e), "123123") << "the selection it replaces makes room";
    EXPECT_EQ(on_clipboard(), "12345");
}

TEST_F(EditClipboardTest, ChangesAreNotifiedAndTheCopyIsTheControlsOwn) {
    const HWND e = make("edit", "Quillex", single, 200, 20);
    SetFocus(e);
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 4));
    take_notes();
    key_with(VK_CONTROL, e, 'C');
    EXPECT_EQ(count(EN_CHANGE), 0) << "a copy changes nothing";
    // The control, not its parent, must own the clipboard after its copy.
    EXPECT_EQ(GetClipboardOwner(), e);
    EXPECT_EQ(SendMessage(e, EM_GETMODIFY, 0, 0), 0);
    // "Quil" is pasted over the selected "Quil". The text ends up the same, yet it counts as a
    // change and sets the modified flag.
    key_with(VK_CONTROL, e, 'V');
    EXPECT_EQ(count(EN_CHANGE), 1);
    EXPECT_NE(SendMessage(e, EM_GETMODIFY, 0, 0), 0);
    key_with(VK_SHIFT, e, VK_DELETE);
    EXPECT_EQ(count(EN_CHANGE), 0) << "nothing selected after the paste";
}

// Another window holding the clipboard open keeps a cut from losing the text.
TEST_F(EditClipboardTest, ACutThatCannotReachTheClipboardKeepsTheText) {
    const HWND e = make("edit", "Quillex", single, 200, 20);
    const HWND other = make("edit", "", single, 200, 20, 11);
    // Must come before the clipboard is opened for the other control, since the helper opens it
    // too.
    put_on_clipboard("old");
    SetFocus(e);
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 7));
    ASSERT_TRUE(OpenClipboard(other));
    key_with(VK_CONTROL, e, 'X');
    // One check of the text covers both keys: a cut that went through would leave it empty, and a
    // paste would put "old" in place of the selection.
    key_with(VK_CONTROL, e, 'V');
    EXPECT_EQ(text_of(e), "Quillex");
    // Released first, because on_clipboard has to open the clipboard for the parent.
    CloseClipboard();
    EXPECT_EQ(on_clipboard(), "old");
}

// A read-only multi-line control shows no caret, but the mouse selects in it for a copy.
TEST_F(EditClipboardTest, TheMouseSelectsInAReadOnlyTextForACopy) {
    const HWND e = make("edit", "one two\r\nthree", read_only_multi, 200, 60);
    press(e, 2, 4);
    // Drags far to the right of the short first line. The selection stops at 7, the end of "one
    // two", and takes in neither the line end nor the next line.
    move(e, 196, 4);
    release(e, 196, 4);
    EXPECT_EQ(selection(e), std::make_pair(0, 7));
    key_with(VK_CONTROL, e, VK_INSERT);
    EXPECT_EQ(on_clipboard(), "one two");
    // The word is selected together with the space behind it, hence 0 to 4 and "one " on the
    // clipboard.
    double_click(e, 2, 4);
    EXPECT_EQ(selection(e), std::make_pair(0, 4)) << "a double click selects the word";
    key_with(VK_CONTROL, e, 'C');
    EXPECT_EQ(on_clipboard(), "one ");
}

} // namespace
} // namespace controls::testing
