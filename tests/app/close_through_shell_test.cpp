// Closing the window a session is shown in, with Program Manager running: it asks whether to
// end Windows, once however often the window is closed meanwhile, and OK ends the session.
#include "shell/session_fixture.h"

#include "app/close_through_shell.h"
#include "app/modules.h"
#include "shell/progman.h"
#include "user/inspection.h"

namespace {

using session_test::SessionFixture;

// Only the kind is set, since closing the display concerns no particular key or position.
user::InputEvent close_display() {
    user::InputEvent e;
    e.kind = user::InputKind::CloseDisplay;
    return e;
}

// Runs the fixture's session with its input passed through CloseThroughShell. Tests queue their
// steps first and then call run_module, which plays them.
class CloseThroughShellTest : public SessionFixture {
  protected:
    void SetUp() override {
        // The base set-up has to come first, as the lines below work on the fixture's kernel and
        // replace its session.
        SessionFixture::SetUp();
        m_kernel->modules().add(launcher::progman_module());
        for (kernel::ModuleImage& image : launcher::standin_modules())
            m_kernel->modules().add(image);
        put("C/WINDOWS/PROGMAN.EXE", "QUILLEX PROGRAM PROGMAN\r\n");
        put("D/QLX.EXE", "QUILLEX PROGRAM QLX\r\n");
        // The session's person comes through the launcher's routing.
        m_session.reset();
        // The old session is reset beforehand because make_unique alone would build the new one
        // while the old one still existed.
        m_session = std::make_unique<user::Session>(*m_kernel, *m_gdi, m_closing, m_front_end);
    }

    // The message boxes up now that say text.
    static int boxes_saying(const std::string& text) {
        std::vector<HWND> tops;
        // A lambda used as a Windows callback cannot capture, so the vector travels through the
        // LPARAM. Returning TRUE keeps the enumeration going.
        EnumWindows(
            [](HWND hwnd, LPARAM list) {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&tops));
        int count = 0;
        for (HWND top : tops)
            count += user::is_message_box(top) && user::message_box_text(top) == text;
        return count;
    }

    // Wraps the fixture's m_input, so the steps queued with then and then_event still supply the
    // events.
    launcher::CloseThroughShell m_closing{m_input};
};

TEST_F(CloseThroughShellTest, ProgramManagerAsksOnceAndOkEndsTheSession) {
    const std::string question = "This will end your Windows session.";
    // -1 tells a step that never ran from one that ran and found no box.
    int asked_first = -1, asked_again = -1;
    then_event(close_display());
    // Counts before returning the second close, so asked_first reflects the first close alone.
    then([&]() -> std::optional<user::InputEvent> {
        asked_first = boxes_saying(question);
        return close_display(); // closed again while it asks
    });
    // Counts again before Enter answers the box; a second question would make this 2.
    then([&]() -> std::optional<user::InputEvent> {
        asked_again = boxes_saying(question);
        return user::key_event(user::InputKind::KeyDown, VK_RETURN);
    });
    m_session->run_module("PROGMAN", "C:\\WINDOWS\\PROGMAN.EXE", "D:\\QLX.EXE");
    EXPECT_EQ(asked_first, 1) << trace_text();
    EXPECT_EQ(asked_again, 1) << "no second question on the first";
    EXPECT_TRUE(m_session->ended_by_user()) << trace_text();
    EXPECT_TRUE(traced("msgbox \"Program Manager\" \"This will end your Windows session.\" "
                       "OKCANCEL information -> OK"))
        << trace_text();
}

TEST_F(CloseThroughShellTest, CancelKeepsTheSessionAndTheProgramsRunning) {
    // Starts at 0, so the test also fails if the looking step is never reached.
    HWND purchaser_after = 0;
    then_event(close_display());
    then_event(user::key_event(user::InputKind::KeyDown, VK_ESCAPE));
    // Looks for the program's window after Escape has answered the question, and returns no event
    // of its own.
    then([&]() -> std::optional<user::InputEvent> {
        purchaser_after = FindWindow("KorvuPurchaser", "Korvu Purchaser");
        return std::nullopt;
    });
    m_session->run_module("PROGMAN", "C:\\WINDOWS\\PROGMAN.EXE", "D:\\QLX.EXE");
    EXPECT_NE(purchaser_after, 0);
    EXPECT_FALSE(m_session->ended_by_user());
    EXPECT_TRUE(traced("msgbox \"Program Manager\" \"This will end your Windows session.\" "
                       "OKCANCEL information -> CANCEL"))
        << trace_text();
}

} // namespace
