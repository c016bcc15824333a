// Modal dialogs: the owner disabled while the dialog runs its own loop, EndDialog's flag,
// the result, and a template that cannot be found.
#include "session_fixture.h"

namespace user_test {
namespace {

// Runs modal dialogs from scripted input. DialogBox returns only once its loop has ended, so each
// test queues its keys and callbacks in m_input first; the callbacks look at the windows from
// inside the loop, and the checks follow the return. The dialog procedure reports through one log,
// reached by mlog() and reset before each test.
struct ModalLog {
    bool alive_after_end = false;
    int commands_after_end = 0;
    bool ended = false;
};

// The dialog procedure is a plain callback without access to the fixture, so both sides reach the
// log through this function.
ModalLog& mlog() {
    static ModalLog log;
    return log;
}

BOOL ending_proc(HWND hwnd, UINT m, WPARAM wParam, LPARAM) {
    if (m == WM_INITDIALOG)
        return TRUE;
    if (m == WM_COMMAND && wParam == IDOK) {
        EndDialog(hwnd, 42);
        mlog().ended = true;
        // Asked right after EndDialog, still inside the procedure: the window must still exist and
        // be visible, since it goes only when the loop sees the flag.
        mlog().alive_after_end = IsWindow(hwnd) && IsWindowVisible(hwnd);
        return TRUE;
    }
    if (m == WM_COMMAND && mlog().ended)
        ++mlog().commands_after_end;
    return FALSE;
}

class DialogBoxTest : public SessionTest {
  protected:
    void SetUp() override { mlog() = ModalLog{}; }
};

TEST_F(DialogBoxTest, TheOwnerIsDisabledUntilEndDialogEndsTheLoop) {
    HWND owner = make_recorder("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    bool owner_enabled_inside = true;
    HWND active_inside = 0;
    int resource_inside = 0;
    // Queued ahead of the Enter key, so it runs while the dialog is still up. Enter then presses
    // the default button, whose IDOK ends the dialog with 42.
    m_input.then([&] {
        owner_enabled_inside = IsWindowEnabled(owner);
        active_inside = GetActiveWindow();
        resource_inside = user::dialog_resource(active_inside);
    });
    m_input.key(VK_RETURN);
    int result = DialogBox(module(), MAKEINTRESOURCE(200), owner, ending_proc);
    EXPECT_EQ(result, 42);
    EXPECT_FALSE(owner_enabled_inside);
    EXPECT_NE(active_inside, owner);
    EXPECT_EQ(resource_inside, 200);
    EXPECT_TRUE(mlog().alive_after_end) << "EndDialog only sets a flag";
    EXPECT_TRUE(IsWindowEnabled(owner));
    // The handle noted inside the loop was the dialog's, and it is destroyed by the time DialogBox
    // returns.
    EXPECT_FALSE(IsWindow(active_inside));
    EXPECT_EQ(GetActiveWindow(), owner) << "the activation goes back to the owner";
}

TEST_F(DialogBoxTest, AMissingTemplateAnswersMinusOneAndLeavesTheOwnerAlone) {
    HWND owner = make_recorder("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // The owner may be disabled only once the template is found, as no dialog would be there to
    // enable it again.
    EXPECT_EQ(DialogBox(module(), MAKEINTRESOURCE(999), owner, ending_proc), -1);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogBoxTest, AModalDialogIsShownWithoutWsVisible) {
    bool visible = false;
    m_input.then([&] {
        HWND active = GetActiveWindow();
        // The resource number is checked too, so that another active window cannot pass for the
        // dialog.
        visible = user::dialog_resource(active) == 220 && IsWindowVisible(active);
        EndDialog(active, 7);
    });
    m_input.event(user::mouse_event(user::InputKind::MouseMove, POINT{1, 1}));
    EXPECT_EQ(DialogBox(module(), MAKEINTRESOURCE(220), 0, ending_proc), 7);
    EXPECT_TRUE(visible);
}

// Nobody calls EndDialog here. The loop has to notice that its dialog is gone, or DialogBox would
// not return.
TEST_F(DialogBoxTest, DestroyingTheOwnerTakesTheModalDialogAndEndsItsLoop) {
    HWND owner = make_recorder("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND dialog = 0;
    m_input.then([&] {
        dialog = GetActiveWindow();
        DestroyWindow(owner);
    });
    m_input.event(user::mouse_event(user::InputKind::MouseMove, POINT{1, 1}));
    DialogBox(module(), MAKEINTRESOURCE(200), owner, ending_proc);
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_FALSE(IsWindow(dialog));
}

// A window procedure, not a dialog procedure: it answers messages itself and must pass the rest to
// DefDlgProc, which supplies the dialog's behaviour.
LRESULT own_dialog_proc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    if (m == WM_COMMAND && wParam == IDOK) {
        EndDialog(hwnd, 5);
        return 0;
    }
    return DefDlgProc(hwnd, m, wParam, lParam);
}

TEST_F(DialogBoxTest, ADialogOfItsOwnClassUsesDefDlgProcForTheRest) {
    WNDCLASS wc{};
    wc.lpfnWndProc = own_dialog_proc;
    // The dialog manager keeps its own state for each dialog in these extra bytes, so a private
    // dialog class has to reserve them.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = "OwnDialog";
    ASSERT_NE(RegisterClass(&wc), 0);
    int focus = 0;
    m_input.then([&] { focus = GetDlgCtrlID(GetFocus()); });
    m_input.key(VK_RETURN);
    // With no dialog procedure given, the 5 can only come from the class's own window procedure.
    EXPECT_EQ(DialogBox(module(), MAKEINTRESOURCE(230), 0, nullptr), 5);
    EXPECT_EQ(focus, 101) << "the dialog manager focuses the first tab stop";
}

} // namespace
} // namespace user_test
