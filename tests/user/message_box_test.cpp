// Message boxes: answers by key and click, the Escape rule, the default button, task-modal
// disabling, the "Error" caption, sizing to the text (wrapped within a width limit) and the
// trace line.
#include "session_fixture.h"

#include <string>
#include <vector>

namespace user_test {
namespace {

using user::modifier::kAlt;

// One box and the script that answers it. `click` is read only for a key of 0 and is nullptr in
// the other cases.
struct BoxCase {
    const char* name;
    UINT style;
    std::vector<int> keys; // pressed in order; 0 means: click the button named by `click`
    const char* click;
    int answer;
};

TEST_F(SessionTest, MessageBoxAnswers) {
    // A Yes/No box has no Cancel for Escape to stand for, so it stays open and the Enter that
    // follows gives IDYES. In the Tab case the focus goes from OK to Cancel, and Enter follows the
    // focus, not the first button.
    const BoxCase cases[] = {
        {"OK by Enter", MB_OK, {VK_RETURN}, nullptr, IDOK},
        {"OKCANCEL: Escape is Cancel", MB_OKCANCEL, {VK_ESCAPE}, nullptr, IDCANCEL},
        {"YESNO: Escape does nothing, Enter is the first button",
         MB_YESNO | MB_ICONQUESTION,
         {VK_ESCAPE, VK_RETURN},
         nullptr,
         IDYES},
        {"DEFBUTTON2: Enter is the second", MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, nullptr, IDNO},
        {"a click on No", MB_YESNO, {0}, "No", IDNO},
        {"a click on Cancel", MB_OKCANCEL | MB_ICONSTOP, {0}, "Cancel", IDCANCEL},
        {"the mnemonic of No", MB_YESNO, {'N'}, nullptr, IDNO},
        {"Tab then Enter presses the focused button",
         MB_OKCANCEL,
         {VK_TAB, VK_RETURN},
         nullptr,
         IDCANCEL},
    };
    for (const BoxCase& c : cases) {
        // The whole answer is queued before the box exists: MessageBox runs its own loop and
        // returns only once it is answered, so nothing after the call could press a button.
        for (int key : c.keys) {
            if (key)
                m_input.key(key);
            else
                m_input.then([this, &c] {
                    // The button can be looked up only while the box is up, so this runs as a
                    // step, when the box is the active window. The click it adds is played after
                    // it.
                    HWND button = box_button(GetActiveWindow(), c.click);
                    ASSERT_NE(button, 0) << c.name;
                    m_input.click(center_of(button));
                });
        }
        EXPECT_EQ(MessageBox(0, "Text", "Caption", c.style), c.answer) << c.name;
    }
}

TEST_F(SessionTest, MessageBoxTraceLineAndDefaultCaption) {
    // Queued before the call for the same reason: there is no box to find until MessageBox runs
    // the step.
    m_input.then([this] { m_input.click(center_of(box_button(GetActiveWindow(), "No"))); });
    MessageBox(0, "Installation of Quillex is not finished.\nStop installation?", "Install",
               MB_YESNO | MB_ICONQUESTION);
    std::string caption;
    // The title is read while the second box is open, since its window is gone when MessageBox
    // returns; the Enter queued next closes it.
    m_input.then([&] {
        char buffer[32];
        GetWindowText(GetActiveWindow(), buffer, sizeof buffer);
        caption = buffer;
    });
    m_input.key(VK_RETURN);
    MessageBox(0, "Bad", nullptr, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(caption, "Error");
    // One line for each box, in the order they were shown. The line break in the text is written
    // as a backslash and an n, which keeps a trace entry on one line.
    EXPECT_EQ(trace_of("msgbox"),
              (std::vector<std::string>{
                  "msgbox \"Install\" \"Installation of Quillex is not finished.\\nStop "
                  "installation?\" YESNO question -> NO",
                  "msgbox \"Error\" \"Bad\" OK exclamation -> OK"}));
}

TEST_F(SessionTest, TaskModalBoxWithoutOwnerDisablesTheTasksWindows) {
    HWND a = make_recorder("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND b = make_recorder("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 250, 20);
    // Both start as the opposite of what is expected, so the test also fails if the step below
    // never runs.
    bool a_enabled = true, b_enabled = true;
    // Sampled while the box is up, because the windows are enabled again by the time MessageBox
    // returns.
    m_input.then([&] {
        a_enabled = IsWindowEnabled(a);
        b_enabled = IsWindowEnabled(b);
    });
    m_input.key(VK_RETURN);
    MessageBox(0, "Stop", "Task", MB_OK | MB_TASKMODAL);
    EXPECT_FALSE(a_enabled);
    EXPECT_FALSE(b_enabled);
    // The box must undo its disabling, or the task would be left with windows that take no input.
    EXPECT_TRUE(IsWindowEnabled(a));
    EXPECT_TRUE(IsWindowEnabled(b));
}

// Task-modal means every window of the task, also when the box has an owner: a page beside
// the owner must not take a click under the question.
TEST_F(SessionTest, TaskModalBoxWithAnOwnerDisablesTheTasksWindowsToo) {
    HWND a = make_recorder("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND b = make_recorder("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 250, 20);
    bool b_enabled = true;
    m_input.then([&] { b_enabled = IsWindowEnabled(b); });
    m_input.key(VK_RETURN);
    // The same style with an owner: B, which is not the owner, must be disabled as well.
    MessageBox(a, "Stop", "Task", MB_OK | MB_TASKMODAL);
    EXPECT_FALSE(b_enabled);
    EXPECT_TRUE(IsWindowEnabled(a));
    EXPECT_TRUE(IsWindowEnabled(b));
}

TEST_F(SessionTest, AnOwnedBoxDisablesOnlyItsOwner) {
    HWND a = make_recorder("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND b = make_recorder("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 250, 20);
    // Here B should stay enabled, so it starts as false; a step that did not run would show up in
    // either value.
    bool a_enabled = true, b_enabled = false;
    m_input.then([&] {
        a_enabled = IsWindowEnabled(a);
        b_enabled = IsWindowEnabled(b);
    });
    m_input.key(VK_RETURN);
    // Without MB_TASKMODAL the owner alone is disabled, and B can still be used beside the box.
    MessageBox(a, "Stop", "Owned", MB_OK);
    EXPECT_FALSE(a_enabled);
    EXPECT_TRUE(b_enabled);
    EXPECT_TRUE(IsWindowEnabled(a));
}

TEST_F(SessionTest, TheBoxIsSizedToItsLines) {
    // Shows a box with the text and measures it while it is open. Capturing the local by reference
    // is sound because the step runs inside MessageBox, before this lambda returns.
    auto width_for = [this](const char* text) {
        int width = 0;
        m_input.then([&] {
            RECT r;
            GetWindowRect(GetActiveWindow(), &r);
            width = r.right - r.left;
        });
        m_input.key(VK_RETURN);
        MessageBox(0, text, "Size", MB_OK);
        return width;
    };
    int short_one = width_for("Short");
    int long_one = width_for("A much longer line of text than the other one has");
    // The same words as above in four lines, one for each kind of break, so the longest line,
    // "than the other", decides the width.
    int broken = width_for("A much longer\nline of text\r\nthan the other\rone has");
    EXPECT_GT(long_one, short_one);
    EXPECT_LT(broken, long_one) << "lines are broken at \\n, \\r\\n and \\r";
    std::string picture;
    // Taken while the box is on the screen. The picture should hold both lines as one text with
    // the break written out, and the OK button by its id, 1, as default and focused.
    m_input.then([&] { picture = m_session->text_picture(); });
    m_input.key(VK_RETURN);
    MessageBox(0, "one\ntwo", "Picture", MB_OK);
    EXPECT_NE(picture.find("text \"one\\ntwo\""), std::string::npos) << picture;
    EXPECT_NE(picture.find("button 1 \"OK\" default focus"), std::string::npos) << picture;
}

// A box is at most five eighths of the screen wide: longer lines wrap at spaces (a word too
// long for a line is broken), the box grows down instead, and it stays on the screen.
TEST_F(SessionTest, LongTextsWrapInABoxThatStaysOnTheScreen) {
    struct WrapCase {
        const char* name;
        std::string text;
        UINT style;
    };
    // Forty lines, more than the screen can show, for the case where growing down reaches its
    // limit.
    std::string many_lines;
    for (int i = 0; i < 40; ++i)
        many_lines += "A line of a long list\n";
    // The German text is in single bytes, \xF6 and \xDF. A hex escape runs on through every hex
    // digit after it, so each must be followed by another character, as here by a t and a space.
    const WrapCase cases[] = {
        {"two long lines with an icon",
         "Zum Lesen einiger Teile der Dokumentation wird der Korvu Folivo Reader "
         "ben\xF6tigt.\nWollen Sie, da\xDF er installiert wird?",
         MB_OKCANCEL | MB_ICONQUESTION},
        {"one long line without an icon",
         "This line goes on and on, far beyond the width that a message box may take on the "
         "screen, so that it has to be wrapped at its spaces",
         MB_OK},
        {"a word longer than a line", std::string(200, 'W'), MB_YESNO | MB_ICONSTOP},
        {"more lines than the screen holds", many_lines, MB_OK},
    };
    const int screen_w = GetSystemMetrics(SM_CXSCREEN);
    const int screen_h = GetSystemMetrics(SM_CYSCREEN);
    // The height of a box with a single line, measured first as the base against which the wrapped
    // ones must have grown.
    int one_line_height = 0;
    m_input.then([&] {
        RECT r;
        GetWindowRect(GetActiveWindow(), &r);
        one_line_height = r.bottom - r.top;
    });
    m_input.key(VK_RETURN);
    MessageBox(0, "One line", "Size", MB_OK);
    for (const WrapCase& c : cases) {
        // A fresh rectangle for each case: if the step did not run it would stay empty, and the
        // height check below would fail.
        RECT r{};
        m_input.then([&] { GetWindowRect(GetActiveWindow(), &r); });
        m_input.key(VK_RETURN);
        MessageBox(0, c.text.c_str(), "Wrap", c.style);
        // Five eighths of the screen's width: on a screen 640 wide that is 400 pixels.
        EXPECT_LE(r.right - r.left, screen_w * 5 / 8) << c.name;
        EXPECT_GE(r.left, 0) << c.name;
        EXPECT_LE(r.right, screen_w) << c.name;
        EXPECT_GE(r.top, 0) << c.name << ": the caption stays on the screen";
        EXPECT_GT(r.bottom - r.top, one_line_height + 8) << c.name << ": wrapped lines";
        // The long list is let off this check alone: its bottom may pass the edge, but its top
        // must still be on the screen.
        if (c.text != many_lines) {
            EXPECT_LE(r.bottom, screen_h) << c.name;
        }
    }
}

} // namespace
} // namespace user_test
