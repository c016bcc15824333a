// The dialog manager's keyboard interface on a dialog from a template, the WM_INITDIALOG
// focus rule and the default button that follows the focus.
#include "session_fixture.h"

#include <string>
#include <vector>

namespace user_test {
namespace {

using user::modifier::kAlt;
using user::modifier::kShift;

// Opens modeless dialogs from templates, sends them scripted keys and checks where the focus went
// and which commands arrived. The dialog procedure writes to a log shared through dlog(), and two
// of the log's fields work the other way: a test sets them before opening a dialog to choose how
// WM_INITDIALOG is answered. Key tests set the focus, queue a key and a quit, run the loop and
// then compare.
struct DialogLog {
    std::vector<int> commands;
    // The control the dialog manager proposed for the focus, as WM_INITDIALOG passed it.
    HWND init_wparam = 0;
    BOOL init_answer = TRUE;
    // The id of a control to focus during WM_INITDIALOG; 0 leaves the focus alone.
    int focus_in_init = 0;
};

DialogLog& dlog() {
    static DialogLog log;
    return log;
}

BOOL recording_proc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    switch (m) {
    case WM_INITDIALOG:
        dlog().init_wparam = static_cast<HWND>(wParam);
        if (dlog().focus_in_init)
            SetFocus(GetDlgItem(hwnd, dlog().focus_in_init));
        // TRUE lets the dialog manager focus the control it proposed, and FALSE keeps the focus as
        // the procedure left it.
        return dlog().init_answer;
    case WM_COMMAND:
        // Clicks and keys only; the edits' notifications are not what these tests look at.
        if (HIWORD(lParam) == BN_CLICKED)
            dlog().commands.push_back(static_cast<int>(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

class DialogKeyboardTest : public SessionTest {
  protected:
    void SetUp() override { dlog() = DialogLog{}; }
    // Modeless, so the call returns at once and the test itself runs the message loop.
    HWND open(int resource) {
        return CreateDialog(module(), MAKEINTRESOURCE(static_cast<WORD>(resource)), 0,
                            recording_proc);
    }
    // Gives 0 when no window has the focus, so that a lost focus shows up as a wrong id.
    int focus_id() { return GetFocus() ? GetDlgCtrlID(GetFocus()) : 0; }
    // Asks the button itself: its dialog code carries DLGC_DEFPUSHBUTTON while it has the default
    // look, whatever the dialog holds as its default id.
    bool looks_default(HWND dialog, int id) {
        return (SendDlgItemMessage(dialog, id, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
    }
};

struct KeyCase {
    const char* name;
    int focus_before;
    int vk;
    uint8_t modifiers;
    int focus_after;
    // The ids of the clicks expected, in order. An empty list is a check as well: the key must not
    // click anything.
    std::vector<int> commands;
};

// Each row is one key from one starting focus. With the focus on 101, Alt+Q clicks 301 and moves
// the focus there, while Alt+S finds no mnemonic and changes nothing.
TEST_F(DialogKeyboardTest, KeysMoveTheFocusAndSendCommands) {
    const KeyCase cases[] = {
        {"Tab to the radio group", 101, VK_TAB, 0, 110, {}},
        {"Shift+Tab wraps to the last tab stop", 101, VK_TAB, kShift, 301, {}},
        {"Tab skips the group's other members", 110, VK_TAB, 0, 200, {}},
        {"Shift+Tab back into the group", 200, VK_TAB, kShift, 110, {}},
        {"Down within the group", 110, VK_DOWN, 0, 111, {}},
        {"Up wraps within the group", 110, VK_UP, 0, 112, {}},
        {"Enter in an edit: the default button", 101, VK_RETURN, 0, 101, {1}},
        {"Enter on a push button: that button", 200, VK_RETURN, 0, 200, {200}},
        {"Escape: command 2", 101, VK_ESCAPE, 0, 101, {2}},
        {"Alt+letter clicks the button", 101, 'C', kAlt, 200, {200}},
        {"a bare letter where no characters are wanted", 200, 'C', 0, 200, {200}},
        {"a bare letter in an edit is typing", 101, 'C', 0, 101, {}},
        {"a label's mnemonic focuses the next tab stop", 200, 'N', kAlt, 101, {}},
        {"&& is a literal ampersand", 101, 'S', kAlt, 101, {}},
        {"the letter after the single &", 101, 'Q', kAlt, 301, {301}},
    };
    for (const KeyCase& c : cases) {
        dlog().commands.clear();
        // A new dialog for each row, so that neither the focus nor the default button carries over
        // from the row before.
        HWND dialog = open(200);
        ASSERT_NE(dialog, 0);
        SetFocus(GetDlgItem(dialog, c.focus_before));
        m_input.key(c.vk, c.modifiers);
        // Queued behind the key, so the loop ends only after the key has been handled.
        m_input.quit();
        run_loop(dialog);
        EXPECT_EQ(focus_id(), c.focus_after) << c.name;
        EXPECT_EQ(dlog().commands, c.commands) << c.name;
        DestroyWindow(dialog);
    }
}

// Arrows move among the controls of the focus's group that can take the focus, wrapping
// within the group: labels, group boxes, disabled and hidden controls are passed over.
TEST_F(DialogKeyboardTest, ArrowsMoveAmongTheGroupsControlsThatTakeTheFocus) {
    // Traced downwards, the first group goes 120, 122, 124 and back to 120, and upwards the same
    // way in reverse. No row expects a command, as the arrows here move the focus without
    // clicking.
    const KeyCase cases[] = {
        {"Down past a disabled button", 120, VK_DOWN, 0, 122, {}},
        {"Right as Down", 120, VK_RIGHT, 0, 122, {}},
        {"Down past hidden, group box and label", 122, VK_DOWN, 0, 124, {}},
        {"Down wraps past the group's label", 124, VK_DOWN, 0, 120, {}},
        {"Up wraps past the group's label", 120, VK_UP, 0, 124, {}},
        {"Left as Up", 124, VK_LEFT, 0, 122, {}},
        {"Up back past the disabled button", 122, VK_UP, 0, 120, {}},
        {"the next group wraps by itself", 2, VK_DOWN, 0, 1, {}},
        {"and back", 1, VK_UP, 0, 2, {}},
        {"a button with only a label beside it stays", 140, VK_DOWN, 0, 140, {}},
        {"Up likewise", 140, VK_UP, 0, 140, {}},
    };
    for (const KeyCase& c : cases) {
        dlog().commands.clear();
        HWND dialog = open(260);
        ASSERT_NE(dialog, 0);
        SetFocus(GetDlgItem(dialog, c.focus_before));
        m_input.key(c.vk, c.modifiers);
        m_input.quit();
        run_loop(dialog);
        EXPECT_EQ(focus_id(), c.focus_after) << c.name;
        EXPECT_EQ(dlog().commands, c.commands) << c.name;
        DestroyWindow(dialog);
    }
}

TEST_F(DialogKeyboardTest, TheDefaultLookFollowsTheFocusBetweenPushButtons) {
    HWND dialog = open(200);
    SetFocus(GetDlgItem(dialog, 101));
    EXPECT_TRUE(looks_default(dialog, 1));
    // The low word is the default button's id, and the high word is DC_HASDEFID to say that there
    // is one.
    EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELONG(1, DC_HASDEFID));

    SetFocus(GetDlgItem(dialog, 200));
    EXPECT_TRUE(looks_default(dialog, 200));
    // The look moves rather than spreads: the dialog's default gives it up while another push
    // button has the focus.
    EXPECT_FALSE(looks_default(dialog, 1));

    SetFocus(GetDlgItem(dialog, 101));
    EXPECT_TRUE(looks_default(dialog, 1)) << "back to the dialog's default";
    EXPECT_FALSE(looks_default(dialog, 200));

    // This changes the dialog's own default, not just the look. The focus is still on 101, which
    // is no push button, so the new default must show its look at once.
    SendMessage(dialog, DM_SETDEFID, 200, 0);
    EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELONG(200, DC_HASDEFID));
    EXPECT_TRUE(looks_default(dialog, 200));
    EXPECT_FALSE(looks_default(dialog, 1));
}

TEST_F(DialogKeyboardTest, InitDialogTrueFocusesTheFirstEnabledTabStop) {
    HWND dialog = open(210);
    EXPECT_EQ(dlog().init_wparam, GetDlgItem(dialog, 101)) << "the disabled first edit is skipped";
    EXPECT_EQ(focus_id(), 101);
}

TEST_F(DialogKeyboardTest, InitDialogFalseKeepsTheFocusTheProcedureSet) {
    // With TRUE this template would focus 101, as the test above shows. Ending on 102 proves that
    // the procedure's choice was kept.
    dlog().init_answer = FALSE;
    dlog().focus_in_init = 102;
    open(210);
    EXPECT_EQ(focus_id(), 102);
}

TEST_F(DialogKeyboardTest, EscapeBeepsWhenCancelIsDisabledAndEnterFallsBackToOne) {
    HWND dialog = open(220);
    // CreateDialog does not show a dialog whose template lacks WS_VISIBLE, as DialogBox does.
    ShowWindow(dialog, SW_SHOWNORMAL);
    SetFocus(GetDlgItem(dialog, 101));
    m_input.key(VK_ESCAPE);
    m_input.key(VK_RETURN);
    m_input.quit();
    run_loop(dialog);
    // Escape sends no command, because the Cancel button is disabled, and beeps instead. Enter
    // then sends IDOK, without a second beep.
    EXPECT_EQ(dlog().commands, (std::vector<int>{IDOK}));
    EXPECT_EQ(trace_of("beep").size(), 1u);
}

TEST_F(DialogKeyboardTest, CreationIsTracedWithTheResourceAndCaption) {
    open(200);
    // The whole list is compared, so creating one dialog must write exactly one line.
    EXPECT_EQ(trace_of("dialog"), (std::vector<std::string>{"dialog 200 \"Keyboard\""}));
    EXPECT_EQ(user::dialog_resource(GetActiveWindow()), 200);
}

} // namespace
} // namespace user_test
