// Each stand-in starts from its program file, shows what the maintenance utility looks for
// (or says that it ran) and ends cleanly when closed; the document viewers show the document
// their command line names.
#include "shell/session_fixture.h"

#include "app/modules.h"
#include "document_viewer_ids.h"
#include "standins.h"
#include "user/session.h"

namespace {

using session_test::close_event;
using session_test::SessionFixture;

class StandinsTest : public SessionFixture {
  protected:
    void SetUp() override {
        SessionFixture::SetUp();
        for (kernel::ModuleImage& image : launcher::standin_modules())
            m_kernel->modules().add(image);
    }
};

struct WindowCase {
    const char* module;
    const char* file;
    const char* class_name;
    const char* title;
};

const WindowCase window_cases[] = {
    {"QLX", "D:\\QLX.EXE", "KorvuPurchaser", "Korvu Purchaser"},
    {"BROWSER", "D:\\FREE\\PC\\BROWSER\\BROWSER.EXE", "brframe", "Korvu Type Browser"},
};

TEST_F(StandinsTest, WindowedStandInsShowTheirClassAndTitleUntilClosed) {
    for (const WindowCase& c : window_cases) {
        SCOPED_TRACE(c.module);
        // Filled in by the step while the program runs and checked after run_module returns, when
        // the window is gone.
        HWND found = 0, by_class = 0;
        HICON icon = 0;
        bool active_is_it = false;
        then([&]() -> std::optional<user::InputEvent> {
            found = FindWindow(c.class_name, c.title);
            // The class alone must lead to the same window as class and title together.
            by_class = FindWindow(c.class_name, nullptr);
            icon = found ? static_cast<HICON>(GetClassWord(found, GCW_HICON)) : 0;
            active_is_it = found != 0 && user::active_target() == found;
            return close_event(); // Close from the system menu
        });
        // Runs only if the session waits for input again after Close, so reaching it is a failure.
        then([&]() -> std::optional<user::InputEvent> {
            ADD_FAILURE() << "still running after Close";
            return std::nullopt;
        });
        EXPECT_EQ(m_session->run_module(c.module, c.file), 0);
        EXPECT_NE(found, 0);
        EXPECT_EQ(by_class, found);
        EXPECT_TRUE(active_is_it);
        EXPECT_NE(icon, 0) << "the class has the program's icon, for its window minimised";
        EXPECT_FALSE(IsWindow(found)) << "the window goes with the program";
        EXPECT_EQ(FindWindow(c.class_name, nullptr), 0);
        // A program that ended on Close leaves the second step queued. It must go before the next
        // case, which would otherwise run it first, with references to variables that no longer
        // exist.
        m_input.clear();
    }
}

TEST_F(StandinsTest, ReaderSetupSaysThatItRanAndEnds) {
    std::string text;
    // If the active window is no message box, text stays empty and the search for "setup has run"
    // fails. Enter goes out in either case.
    then([&]() -> std::optional<user::InputEvent> {
        HWND box = user::active_target();
        if (user::is_message_box(box))
            text = user::message_box_text(box);
        return user::key_event(user::InputKind::KeyDown, VK_RETURN);
    });
    then_event(user::key_event(user::InputKind::KeyUp, VK_RETURN));
    EXPECT_EQ(m_session->run_module("READERSETUP", "D:\\FREE\\PC\\FOLIREAD\\DISK1\\SETUP.EXE"), 0);
    EXPECT_NE(text.find("setup has run"), std::string::npos) << text;
    // The trace writes each backslash of the path twice, which takes four in this literal; the 0
    // after it matches the value run_module returned.
    EXPECT_TRUE(traced("end \"D:\\\\FREE\\\\PC\\\\FOLIREAD\\\\DISK1\\\\SETUP.EXE\" 0"))
        << trace_text();
}

// Global because the starter's entry is a lambda without captures and cannot reach the test's
// locals.
HWND g_purchaser_found = 0;

TEST_F(StandinsTest, ProgramFilesOnTheCdStartThem) {
    // The file's text names the module QLX; WinExec below is given only the path.
    put("D/QLX.EXE", "QUILLEX PROGRAM QLX\r\n");
    UINT result = 0;
    // The session's first program starts the purchaser as a user's WinExec would; WinExec
    // returns once the purchaser waits for input, its window up.
    kernel::ModuleImage starter;
    starter.name = "STARTER";
    starter.entry = [](HINSTANCE, HINSTANCE, LPSTR, int) {
        UINT started = WinExec("D:\\QLX.EXE", SW_SHOWNORMAL);
        g_purchaser_found = FindWindow("KorvuPurchaser", "Korvu Purchaser");
        // WinExec's result travels out as the starter's exit code; below 32 it would be an error.
        return static_cast<int>(started);
    };
    m_kernel->modules().add(starter);
    g_purchaser_found = 0;
    auto code = m_session->run_module("STARTER", "C:\\STARTER.EXE");
    const HWND found = g_purchaser_found;
    ASSERT_TRUE(code);
    result = static_cast<UINT>(*code);
    EXPECT_GE(result, 32u);
    EXPECT_NE(found, 0);
}

// Write and Notepad: the caption names the document, a read-only edit holds its text with
// every line ended by CR LF, and File, Exit ends the program with its window.
struct ViewerCase {
    const char* name;
    const char* module;
    const char* document; // the command line
    const char* put_path; // where the document is put on the machine, null for none
    // A std::string, since a document may hold a NUL, where a plain C string would end.
    std::string content;
    const char* caption;
    std::string text;
    const char* message; // a message box first (a part of its text), null for none
};

TEST_F(StandinsTest, DocumentViewersShowTheirDocumentReadOnly) {
    const std::string big(70000, 'x');
    // The text is the content after the viewer's changes: "a\nb\n\nc" has 6 characters and comes
    // out as 9, one CR for each of three LFs. The 70000 characters of big are cut to 0xFFFE, which
    // is 65534, and a message says so.
    const ViewerCase cases[] = {
        {"a Write document", "WRITE", "D:\\DOCS\\README.WRI", "D/DOCS/README.WRI", "one\r\ntwo\r\n",
         "Write - README.WRI", "one\r\ntwo\r\n", nullptr},
        {"a text file in small letters, LF line ends", "NOTEPAD", " c:\\notes.txt ", "C/NOTES.TXT",
         "a\nb\n\nc", "Notepad - NOTES.TXT", "a\r\nb\r\n\r\nc", nullptr},
        {"a NUL is a blank", "NOTEPAD", "C:\\ZERO.TXT", "C/ZERO.TXT", std::string("a\0b", 3),
         "Notepad - ZERO.TXT", "a b", nullptr},
        {"no document", "NOTEPAD", "", nullptr, "", "Notepad - (Untitled)", "", nullptr},
        {"a missing document", "WRITE", "C:\\NONE.WRI", nullptr, "", "Write - (Untitled)", "",
         "Cannot open the file C:\\NONE.WRI."},
        {"more than an edit holds", "NOTEPAD", "C:\\BIG.TXT", "C/BIG.TXT", big, "Notepad - BIG.TXT",
         big.substr(0, 0xFFFE), "BIG.TXT is too large to show whole"},
    };
    for (const ViewerCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.put_path)
            put(c.put_path, c.content);
        std::string message, caption, text;
        bool read_only = false;
        HWND window = 0;
        // Posting IDOK answers the box without a click; the mouse move returned is just an event
        // that keeps the session going so that the posted message is handled.
        auto answer_box = [&]() -> std::optional<user::InputEvent> {
            HWND box = user::active_target();
            if (!user::is_message_box(box))
                return std::nullopt;
            message = user::message_box_text(box);
            PostMessage(box, WM_COMMAND, IDOK, 0);
            return user::mouse_event(user::InputKind::MouseMove, POINT{0, 0});
        };
        // Steps run in the order queued, so the box has to be answered before the step that reads
        // the window.
        if (c.message)
            then(answer_box);
        then([&]() -> std::optional<user::InputEvent> {
            window = GetActiveWindow();
            char buffer[128] = {};
            GetWindowText(window, buffer, sizeof buffer);
            caption = buffer;
            HWND edit = GetWindow(window, GW_CHILD);
            // One more for the NUL that GetWindowText writes; the second resize uses its returned
            // length, which leaves the NUL out.
            text.resize(static_cast<size_t>(GetWindowTextLength(edit)) + 1);
            text.resize(static_cast<size_t>(
                GetWindowText(edit, text.data(), static_cast<int>(text.size()))));
            read_only = (GetWindowLong(edit, GWL_STYLE) & ES_READONLY) != 0;
            PostMessage(window, WM_COMMAND, IDM_EXIT, 0); // File, Exit
            return user::mouse_event(user::InputKind::MouseMove, POINT{0, 0});
        });
        const std::string file = std::string("C:\\WINDOWS\\") + c.module + ".EXE";
        EXPECT_EQ(m_session->run_module(c.module, file, c.document), 0);
        EXPECT_EQ(caption, c.caption);
        // Not EXPECT_EQ, which could print tens of thousands of characters on a failure; this
        // gives the size and the first 40.
        EXPECT_TRUE(text == c.text) << text.size() << " characters: " << text.substr(0, 40);
        EXPECT_TRUE(read_only);
        EXPECT_FALSE(IsWindow(window)) << "the window goes with the program";
        if (c.message) {
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        // Empty only if each queued step ran, the one for the message box included.
        EXPECT_TRUE(m_input.empty());
        m_input.clear();
    }
}

} // namespace
