// The session's clipboard: who may open it and use it, what it keeps and frees, the owner's
// WM_DESTROYCLIPBOARD, and its tie to the host's clipboard through the front-end.
#include "session_fixture.h"

#include "user/clipboard.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace user_test {
namespace {

// Drives the session's clipboard calls from recorder windows, from tasks of their own and against
// a fake host. The helpers build a text block, read one back and do a whole open, use and close,
// while tests about the held state open the clipboard themselves. The order matters throughout: a
// window opens the clipboard, empties it to become its owner, then sets a block, which from then
// on is the clipboard's to free. The host tests rebuild the fixture's session around a front-end
// that records changes and hands out host text.
HGLOBAL text_block(const std::string& text) {
    const HGLOBAL block =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(text.size() + 1));
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return block;
}

// Copies the text up to its first NUL before unlocking. A block that cannot be locked gives an
// empty string, so a freed handle fails a comparison instead of crashing the test.
std::string block_text(HANDLE block) {
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    std::string text = bytes ? bytes : "";
    GlobalUnlock(block);
    return text;
}

// The clipboard's text as a program reads it; "(none)" when it cannot be read.
std::string read_clipboard(HWND reader) {
    // A refused open has its own answer, so a failed expectation tells a clipboard held elsewhere
    // from one without text.
    if (!OpenClipboard(reader))
        return "(open refused)";
    const HANDLE block = GetClipboardData(CF_TEXT);
    // Copied before the close: the block belongs to the clipboard, and whoever opens it next may
    // free it.
    std::string text = block ? block_text(block) : "(none)";
    CloseClipboard();
    return text;
}

// A failed ASSERT_TRUE leaves only this helper. The calling test goes on, with the clipboard as it
// was.
void write_clipboard(HWND writer, const std::string& text) {
    ASSERT_TRUE(OpenClipboard(writer));
    // Emptying is what makes the writer the owner, which the tests on ownership and
    // WM_DESTROYCLIPBOARD depend on.
    EmptyClipboard();
    SetClipboardData(CF_TEXT, text_block(text));
    CloseClipboard();
}

// One call and what it must answer, in the order of a program's use.
struct Step {
    const char* what;
    // Kept as a callable so that it runs in its turn in the loop, not while the table is built.
    std::function<long()> call;
    // A long holds window handles, blocks, BOOLs and counts alike, so one table can check them
    // together.
    long expected;
};

// The steps share one clipboard and each starts from what the earlier ones left, so none can be
// moved or dropped alone. For example, the size 7 of the second block is the six letters of
// "second" and the NUL, and it turns 0 only once B has emptied the clipboard.
TEST_F(SessionTest, TheClipboardAnswersOnlyTheWindowThatHoldsItOpen) {
    const HWND a = make_recorder("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const HWND b = make_recorder("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const HGLOBAL first = text_block("first");
    const HGLOBAL second = text_block("second");
    // Offered twice and refused twice, first while the clipboard is closed and then under a format
    // other than text. It must still be intact at the end.
    const HGLOBAL spare = text_block("spare");
    const std::vector<Step> steps = {
        {"closed, it takes no data", [&] { return long{SetClipboardData(CF_TEXT, spare)}; }, 0},
        {"closed, it gives none", [&] { return long{GetClipboardData(CF_TEXT)}; }, 0},
        {"closed, it cannot be emptied", [&] { return long{EmptyClipboard()}; }, FALSE},
        {"closed, it cannot be closed", [&] { return long{CloseClipboard()}; }, FALSE},
        {"an unknown window cannot open it", [&] { return long{OpenClipboard(0x7777)}; }, FALSE},
        {"A opens it", [&] { return long{OpenClipboard(a)}; }, TRUE},
        {"B is refused while A holds it", [&] { return long{OpenClipboard(b)}; }, FALSE},
        {"so is no window", [&] { return long{OpenClipboard(0)}; }, FALSE},
        {"A may open it again", [&] { return long{OpenClipboard(a)}; }, TRUE},
        {"A is the window holding it", [&] { return long{GetOpenClipboardWindow()}; }, a},
        {"nobody owns it yet", [&] { return long{GetClipboardOwner()}; }, 0},
        {"A empties it", [&] { return long{EmptyClipboard()}; }, TRUE},
        {"and owns it", [&] { return long{GetClipboardOwner()}; }, a},
        {"no block: nothing rendered later", [&] { return long{SetClipboardData(CF_TEXT, 0)}; }, 0},
        {"a format other than text", [&] { return long{SetClipboardData(2, spare)}; }, 0},
        {"an unknown block", [&] { return long{SetClipboardData(CF_TEXT, 0x7776)}; }, 0},
        {"nothing is there", [&] { return long{CountClipboardFormats()}; }, 0},
        {"text set", [&] { return long{SetClipboardData(CF_TEXT, first)}; }, first},
        {"and given back as it is", [&] { return long{GetClipboardData(CF_TEXT)}; }, first},
        {"text set again", [&] { return long{SetClipboardData(CF_TEXT, second)}; }, second},
        {"frees the block it replaces", [&] { return long{GlobalSize(first)}; }, 0},
        {"one format", [&] { return long{CountClipboardFormats()}; }, 1},
        {"text is there", [&] { return long{IsClipboardFormatAvailable(CF_TEXT)}; }, TRUE},
        {"no other format", [&] { return long{IsClipboardFormatAvailable(2)}; }, FALSE},
        {"the first format", [&] { return long{EnumClipboardFormats(0)}; }, CF_TEXT},
        {"none after it", [&] { return long{EnumClipboardFormats(CF_TEXT)}; }, 0},
        {"A closes it", [&] { return long{CloseClipboard()}; }, TRUE},
        {"nobody holds it", [&] { return long{GetOpenClipboardWindow()}; }, 0},
        {"closed, it gives no data", [&] { return long{GetClipboardData(CF_TEXT)}; }, 0},
        {"nor lists its formats", [&] { return long{EnumClipboardFormats(0)}; }, 0},
        {"but says what it holds", [&] { return long{IsClipboardFormatAvailable(CF_TEXT)}; }, TRUE},
        {"and how many", [&] { return long{CountClipboardFormats()}; }, 1},
        {"the data outlives the close", [&] { return long{GlobalSize(second)}; }, 7},
        {"B may open it now", [&] { return long{OpenClipboard(b)}; }, TRUE},
        {"and reads A's text", [&] { return long{GetClipboardData(CF_TEXT)}; }, second},
        {"A has heard nothing yet",
         [&] { return long(recorder().messages_of(a, {WM_DESTROYCLIPBOARD}).size()); }, 0},
        {"B empties it", [&] { return long{EmptyClipboard()}; }, TRUE},
        {"A, the owner, hears so",
         [&] { return long(recorder().messages_of(a, {WM_DESTROYCLIPBOARD}).size()); }, 1},
        {"B owns it", [&] { return long{GetClipboardOwner()}; }, b},
        {"A's text is freed", [&] { return long{GlobalSize(second)}; }, 0},
        {"the text is gone", [&] { return long{IsClipboardFormatAvailable(CF_TEXT)}; }, FALSE},
        {"B closes it", [&] { return long{CloseClipboard()}; }, TRUE},
    };
    // A failed step does not stop the loop. Since later steps build on earlier ones, the first
    // failure reported is the one to look into.
    for (const Step& step : steps)
        EXPECT_EQ(step.call(), step.expected) << step.what;
    EXPECT_EQ(block_text(spare), "spare") << "a refused block stays the program's";
}

// The owner's message arrives inside the other window's EmptyClipboard, and the hook asks the
// clipboard about its state at just that moment.
TEST_F(SessionTest, TheOwnerHearsOfTheEmptyingOnceTheClipboardIsNew) {
    const HWND a = make_recorder("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const HWND b = make_recorder("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    write_clipboard(a, "old");
    // Stays empty if the message never comes, so the comparison below also catches a missing
    // notice.
    std::string seen;
    recorder().hook = [&](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_DESTROYCLIPBOARD && hwnd == a) {
            // The comparison and the BOOLs turn into "1" or "0". B already owns the clipboard, the
            // old text is gone, and A's own open is refused because B still holds it.
            seen = "owner " + std::to_string(GetClipboardOwner() == b) + ", text " +
                   std::to_string(IsClipboardFormatAvailable(CF_TEXT)) + ", open " +
                   std::to_string(OpenClipboard(a));
        }
        return std::nullopt;
    };
    // The hook runs within this call, after the emptying and before the new text is set, which is
    // why it sees no text.
    write_clipboard(b, "new");
    EXPECT_EQ(seen, "owner 1, text 0, open 0");
    EXPECT_EQ(read_clipboard(a), "new");
}

TEST_F(SessionTest, AWindowThatGoesTakesItsHoldAndItsOwnershipButNotTheData) {
    const HWND a = make_recorder("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const HWND b = make_recorder("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(OpenClipboard(a));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, text_block("kept"));
    // Destroyed without a CloseClipboard, so the session itself has to release the hold. Otherwise
    // the read by B below would be refused.
    DestroyWindow(a);
    EXPECT_EQ(GetOpenClipboardWindow(), 0) << "closed with the window that held it";
    EXPECT_EQ(GetClipboardOwner(), 0);
    EXPECT_EQ(read_clipboard(b), "kept");
    // Drops what was recorded so far, so that the count below covers only the write that follows.
    recorder().entries.clear();
    write_clipboard(b, "next");
    EXPECT_EQ(recorder().count(WM_DESTROYCLIPBOARD), 0) << "no owner left to tell";
}

// A module's entry point is a plain function and cannot capture, so the test passes its window in,
// and gets the answers back, through these two globals.
HWND g_window = 0;
std::vector<std::string> g_answers;

// Another task, while the test holds the clipboard open: what it may still do.
int guest_main(HINSTANCE, HINSTANCE, LPSTR, int) {
    const HWND own = make_recorder("Guest", WS_OVERLAPPEDWINDOW);
    // The elements of a braced list are evaluated from left to right, so the calls run in the
    // order written: the refused open comes before the attempts to use the clipboard without it.
    g_answers = {
        "window " + std::to_string(own != 0),
        "open " + std::to_string(OpenClipboard(own)),
        "get " + std::to_string(GetClipboardData(CF_TEXT) != 0),
        "empty " + std::to_string(EmptyClipboard()),
        "close " + std::to_string(CloseClipboard()),
        "available " + std::to_string(IsClipboardFormatAvailable(CF_TEXT)),
        "count " + std::to_string(CountClipboardFormats()),
        // The test's own window is held open by the test's task, not by this one.
        "open theirs " + std::to_string(OpenClipboard(g_window)),
    };
    DestroyWindow(own);
    return 0;
}

// A task that ends with the clipboard open and its text half set.
int careless_main(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Opened for no window, so no window's destruction can release this hold. Only the end of the
    // task is left to do it.
    OpenClipboard(0);
    EmptyClipboard();
    SetClipboardData(CF_TEXT, text_block("left open"));
    return 0;
}

TEST_F(SessionTest, AnotherTaskCannotUseTheClipboardThatOneHoldsOpen) {
    g_window = make_recorder("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    write_clipboard(g_window, "mine");
    // Held across the guest's whole run. The guest's calls therefore meet a clipboard that is
    // open, but for another task.
    ASSERT_TRUE(OpenClipboard(g_window));
    add_module("GUEST", guest_main);
    ASSERT_EQ(m_session->run_module("GUEST", "C:\\GUEST.EXE"), 0);
    EXPECT_EQ(g_answers,
              (std::vector<std::string>{"window 1", "open 0", "get 0", "empty 0", "close 0",
                                        "available 1", "count 1", "open theirs 0"}));
    // Succeeds only if the guest's own CloseClipboard did not release this hold.
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(read_clipboard(g_window), "mine");

    add_module("CARELESS", careless_main);
    ASSERT_EQ(m_session->run_module("CARELESS", "C:\\CARELESS.EXE"), 0);
    EXPECT_EQ(GetOpenClipboardWindow(), 0);
    // Reading needs an open that succeeds, so this shows both that the hold is gone and that the
    // text set before the task ended was kept.
    EXPECT_EQ(read_clipboard(g_window), "left open") << "closed when its task ended";
}

// ---- The host's side ----

TEST(ClipboardHostText, LinesAndCharactersConvertBetweenTheSessionAndTheHost) {
    struct Case {
        const char* name;
        std::string clipboard; // cp1252, CR LF
        std::string host;      // UTF-8, LF
    } both_ways[] = {
        {"plain", "C:\\QLX4", "C:\\QLX4"},
        {"accents and the euro",
         "Gr\xFC\xDF"
         "e \x80",
         "Grüße €"},
        {"lines", "one\r\ntwo\r\n", "one\ntwo\n"},
        {"nothing", "", ""},
    };
    // These pairs lose nothing on the way, so each is checked in both directions.
    for (const Case& c : both_ways) {
        EXPECT_EQ(user::host_text_of(c.clipboard), c.host) << c.name;
        EXPECT_EQ(user::clipboard_text_of(c.host), c.clipboard) << c.name;
    }
    // These pairs are checked towards the clipboard only, since the way back would not give the
    // same host text. The last gives its length, 6 + 1 + 5 = 12, because a std::string made from
    // the bare literal would stop at the NUL and never test it.
    const Case from_host[] = {
        {"a character cp1252 lacks", "ok ", "ok \xE2\x9C\x93"},
        {"CR LF from the host", "a\r\nb", "a\r\nb"},
        {"a lone CR", "a\r\nb", "a\rb"},
        {"a NUL ends it", "before", std::string("before\0after", 12)},
    };
    for (const Case& c : from_host)
        EXPECT_EQ(user::clipboard_text_of(c.host), c.clipboard) << c.name;
    EXPECT_EQ(user::host_text_of("a\rb"), "a\rb") << "a lone CR is no line end here";
}

// A host clipboard that the test fills, and that counts how often the session looks.
class FakeHost final : public user::FrontEnd {
  public:
    bool wants_frame() override { return false; }
    void present(const gdi::Surface&) override {}
    // Keeps each notice in order, so a test can check how many came as well as what they said.
    void clipboard_changed(const std::string& text) override { changes.push_back(text); }
    // Hands the text out once: the swap leaves newer without a value, and later looks get nothing
    // until the test sets it again. Each call counts as a look, whether or not there was text.
    std::optional<std::string> newer_host_text() override {
        ++looks;
        std::optional<std::string> text;
        text.swap(newer);
        return text;
    }

    std::vector<std::string> changes;
    std::optional<std::string> newer;
    int looks = 0;
};

class HostClipboardTest : public SessionTest {
  protected:
    HostClipboardTest() {
        // The fixture's session goes before its replacement is made, so two sessions never share
        // the kernel, the GDI and the input.
        m_session.reset();
        m_session = std::make_unique<user::Session>(m_kernel, m_gdi, m_input, m_host);
        // The new session starts without the recorder's class, and make_recorder needs it.
        register_recorder_class(0);
    }
    // m_host is destroyed before the base class's members. Ending the session here makes sure it
    // does not outlive the front-end it was given.
    ~HostClipboardTest() override { m_session.reset(); }

    FakeHost m_host;
};

TEST_F(HostClipboardTest, TheHostHearsOfEachChangeOnceWhenTheClipboardCloses) {
    const HWND a = make_recorder("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(OpenClipboard(a));
    EmptyClipboard();
    // The literal is split after \xDF because a hex escape takes in every hex digit that follows,
    // and the "e" would become part of it.
    SetClipboardData(CF_TEXT, text_block("Stra\xDF"
                                         "e 1\r\n4711 K\xF6ln"));
    EXPECT_TRUE(m_host.changes.empty()) << "nothing before the close";
    CloseClipboard();
    // One entry for an emptying and a set together: the notice belongs to the close. On the way
    // 0xDF became UTF-8 and CR LF became LF.
    EXPECT_EQ(m_host.changes, (std::vector<std::string>{"Straße 1\n4711 Köln"}));

    EXPECT_EQ(read_clipboard(a), "Stra\xDF"
                                 "e 1\r\n4711 K\xF6ln");
    EXPECT_EQ(m_host.changes.size(), 1u) << "a reader changes nothing";

    // Emptied and closed with nothing set, which is still a change and is reported as an empty
    // text.
    ASSERT_TRUE(OpenClipboard(a));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(m_host.changes.back(), "") << "emptied, it holds no text for the host";
}

TEST_F(HostClipboardTest, NewerHostTextReplacesTheSessionsWhenAProgramLooks) {
    const HWND a = make_recorder("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    write_clipboard(a, "session's");
    EXPECT_EQ(m_host.looks, 1) << "one look, when it was opened";

    m_host.newer = "copied on the host: 5 \xE2\x82\xAC \xE2\x9C\x93\nline two";
    MSG msg;
    // Pumping messages must not fetch the host's text; only a clipboard call does.
    PeekMessage(&msg, 0, 0, 0, PM_REMOVE);
    EXPECT_EQ(m_host.looks, 1) << "nobody asked, so nobody looked";
    recorder().entries.clear();

    // The query itself brings the host's text in, without the clipboard being opened.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(m_host.looks, 2);
    EXPECT_EQ(recorder().messages_of(a, {WM_DESTROYCLIPBOARD}).size(), 1u)
        << "the owner lost it to the host";
    EXPECT_EQ(GetClipboardOwner(), 0);
    // The euro sign has a cp1252 character, 0x80, and the check mark has none and is dropped,
    // which leaves the space before the line end. LF became CR LF.
    EXPECT_EQ(read_clipboard(a), "copied on the host: 5 \x80 \r\nline two");
    // The one entry is from the write of "session's" at the start.
    EXPECT_EQ(m_host.changes.size(), 1u) << "the host's own text is not sent back";

    // While a program holds it open, what it reads stays as it was.
    ASSERT_TRUE(OpenClipboard(a));
    // Stays with the fake host while the clipboard is open, and is picked up by the first open
    // after the close.
    m_host.newer = "later";
    EXPECT_EQ(CountClipboardFormats(), 1);
    EXPECT_EQ(block_text(GetClipboardData(CF_TEXT)), "copied on the host: 5 \x80 \r\nline two");
    CloseClipboard();
    EXPECT_EQ(read_clipboard(a), "later");

    // A value that is present but empty, unlike no value at all. The session must not take it for
    // an emptying.
    m_host.newer = "";
    EXPECT_EQ(read_clipboard(a), "later") << "an empty host clipboard takes nothing away";
}

} // namespace
} // namespace user_test
