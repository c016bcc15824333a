// The message loops: sent and posted messages, nested loops, PeekMessage pumps, and the
// tasks' separate queues with their own WM_QUIT.
#include "session_fixture.h"

#include <string>
#include <vector>

namespace user_test {
namespace {

using Messages = std::vector<UINT>;

// The hook answers WM_USER + 5 itself, so the 42 that SendMessage returns can only have come from
// the window procedure.
TEST_F(SessionTest, SentAtOncePostedInOrderQuitAfterTheQueueIsEmpty) {
    HWND w = make_recorder("Main", WS_OVERLAPPEDWINDOW);
    recorder().hook = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 5)
            return 42;
        return std::nullopt;
    };
    recorder().entries.clear();
    EXPECT_EQ(SendMessage(w, WM_USER + 5, 0, 0), 42);
    EXPECT_EQ(recorder().count(WM_USER + 5), 1) << "answered during the call";

    PostMessage(w, WM_USER + 1, 0, 0);
    PostMessage(w, WM_USER + 2, 0, 0);
    // The quit is requested before WM_USER + 3 is posted, yet all three messages must reach the
    // procedure. GetMessage reports WM_QUIT only once no posted message is left, and run_loop then
    // returns the 3 given here.
    PostQuitMessage(3);
    PostMessage(w, WM_USER + 3, 0, 0);
    EXPECT_EQ(recorder().count(WM_USER + 1), 0) << "posting does not call the procedure";
    EXPECT_EQ(run_loop(), 3);
    EXPECT_EQ(recorder().messages_of(w, {WM_USER + 1, WM_USER + 2, WM_USER + 3}),
              (Messages{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
}

TEST_F(SessionTest, ANestedModalLoopDispatchesAndAnswersTheOuterWindow) {
    HWND main = make_recorder("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    int answer = 0;
    bool owner_disabled_inside = false;
    // The hook is re-entered: while the WM_USER + 1 call is still inside MessageBox, the box's
    // loop brings WM_USER + 2 and WM_USER + 3 through this same lambda. The quit is posted after
    // the box returns, because an earlier one would be picked up by the box's loop.
    recorder().hook = [&](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 1) {
            answer = MessageBox(hwnd, "Go on?", "Question", MB_YESNO);
            PostQuitMessage(0);
            return 0;
        }
        if (m == WM_USER + 2) {
            owner_disabled_inside = !IsWindowEnabled(hwnd);
            return 7;
        }
        return std::nullopt;
    };
    PostMessage(main, WM_USER + 1, 0, 0);
    LRESULT sent = 0;
    // The -1 tells a step that never ran from one that counted 0 messages.
    int posted_seen_in_box = -1;
    // Steps run one at a time, in order, when a loop waits for input. The count is therefore taken
    // in a second step, after the box's loop has had the chance to dispatch WM_USER + 3, and
    // before Return presses the default Yes button.
    m_input.then([&] {
        sent = SendMessage(main, WM_USER + 2, 0, 0);
        PostMessage(main, WM_USER + 3, 0, 0);
    });
    m_input.then([&] { posted_seen_in_box = recorder().count(WM_USER + 3); });
    m_input.key(VK_RETURN);
    run_loop();
    EXPECT_EQ(sent, 7);
    EXPECT_TRUE(owner_disabled_inside);
    EXPECT_EQ(posted_seen_in_box, 1) << "the box's own loop dispatched the outer window's message";
    EXPECT_EQ(answer, IDYES);
}

// A long operation that pumps with PeekMessage until its Cancel button is pressed.
class PumpTest : public SessionTest {
  protected:
    void SetUp() override {
        m_main = make_recorder("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 20, 20, 300, 200);
        m_cancel = CreateWindow("button", "Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10,
                                80, 24, m_main, static_cast<HMENU>(IDCANCEL), 0, nullptr);
        // The operation runs inside the WM_USER + 1 call. A press of Cancel arrives as WM_COMMAND
        // from the inner DispatchMessage, re-enters this hook and sets m_stop, which the outer
        // call sees when its round ends. Set during the first round, it leaves m_rounds at 1.
        recorder().hook = [this](HWND, UINT m, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_COMMAND && wParam == IDCANCEL)
                m_stop = true;
            if (m != WM_USER + 1)
                return std::nullopt;
            // The limit of 200 rounds ends the operation when Cancel is never pressed, and the
            // exact value lets a test tell that case from an early stop.
            for (m_rounds = 0; m_rounds < 200 && !m_stop; ++m_rounds) {
                MSG msg;
                while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
            }
            PostQuitMessage(0);
            return 0;
        };
        // Posted rather than sent, so the operation starts only inside run_loop, after the test
        // body has queued its input.
        PostMessage(m_main, WM_USER + 1, 0, 0);
    }

    HWND m_main = 0;
    HWND m_cancel = 0;
    bool m_stop = false;
    int m_rounds = 0;
};

TEST_F(PumpTest, ABusyStepPressesCancelDuringThePump) {
    // A busy step may run while the program only peeks, so the click gets in although the
    // operation never waits in GetMessage.
    m_input.click(center_of(m_cancel), test_support::At::Busy);
    run_loop();
    EXPECT_TRUE(m_stop);
    EXPECT_LT(m_rounds, 5);
    EXPECT_GT(m_input.busy_waits(), 0);
}

TEST_F(PumpTest, APlainStepWaitsUntilThePumpIsOver) {
    int rounds_seen = -1;
    // This step needs an idle point, which a PeekMessage pump doesn't offer. Steps keep their
    // order, so the click behind it is held back too and the pump goes through its 200 rounds.
    m_input.then([&] { rounds_seen = m_rounds; });
    m_input.click(center_of(m_cancel), test_support::At::Busy);
    run_loop();
    EXPECT_EQ(m_rounds, 200) << "the plain step ahead kept the busy click from running";
    EXPECT_FALSE(m_stop);
    EXPECT_EQ(rounds_seen, -1) << "the loop ended before an idle point";
}

// Two tasks in the manner of a DDE conversation, side by side: the server runs its loop and
// starts the client, whose start returns once the client first waits; the server answers the
// client's broadcast at once and its posted command from its own loop, and ends when the
// client has said goodbye.
struct Conversation {
    HWND server = 0;
    HWND client = 0;
    HWND partner = 0;
    HINSTANCE server_task = 0;
    int state = 0; // 1 initiating, 2 executing
    std::vector<std::string> log;
    // Starts true and is only ever and-ed, so a single call made under the wrong task leaves it
    // false for good.
    bool server_in_own_task = true;
};

// Window procedures and entry functions are plain function pointers without a context argument, so
// both tasks reach their shared state through this static. It outlives a test, hence the reset at
// the start of the one that uses it.
Conversation& talk() {
    static Conversation c;
    return c;
}

LRESULT server_proc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    Conversation& c = talk();
    if (m == WM_DDE_INITIATE || m == WM_DDE_EXECUTE || m == WM_USER + 20)
        c.server_in_own_task = c.server_in_own_task && kernel::current_task() &&
                               kernel::current_task()->instance == c.server_task;
    switch (m) {
    case WM_DDE_INITIATE:
        c.log.push_back("initiate");
        // Sent, not posted: the client handles the ack while its own broadcast is still in
        // progress, so its state is still 1 and the partner is known when the broadcast returns.
        SendMessage(static_cast<HWND>(wParam), WM_DDE_ACK, hwnd, 0);
        return 0;
    case WM_DDE_EXECUTE:
        // The high word carries the client's number, so MAKELPARAM(0, 77) logs "execute 77". This
        // ack is posted and waits in the client's queue until the client peeks.
        c.log.push_back("execute " + std::to_string(HIWORD(lParam)));
        PostMessage(static_cast<HWND>(wParam), WM_DDE_ACK, hwnd,
                    MAKELPARAM(0x8000, HIWORD(lParam)));
        return 0;
    // The starter returns while the client is already waiting, with its WM_DDE_EXECUTE in this
    // task's queue. WM_USER + 10 is posted behind it, which is why "execute 77" is logged before
    // "server goes on".
    case WM_USER + 9: {
        kernel::ProgramStart start;
        start.module = kernel::kernel().modules().find("CLIENT");
        start.module_file = "C:\\CLIENT.EXE";
        UINT result = kernel::kernel().program_starter()(start);
        // Program starts follow the WinExec convention, where results below 32 are error codes.
        c.log.push_back(result >= 32 ? "client started" : "client failed");
        PostMessage(hwnd, WM_USER + 10, 0, 0);
        return 0;
    }
    case WM_USER + 20:
        c.log.push_back("posted during the client's GetMessage");
        PostMessage(static_cast<HWND>(wParam), WM_USER + 21, 0, 0);
        return 0;
    case WM_USER + 10:
        c.log.push_back("server goes on");
        return 0;
    case WM_USER + 30:
        c.log.push_back("goodbye");
        PostQuitMessage(5);
        return 0;
    default:
        return DefWindowProc(hwnd, m, wParam, lParam);
    }
}

LRESULT client_proc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    Conversation& c = talk();
    if (m == WM_USER + 21) {
        c.log.push_back("reply");
        // The goodbye goes to the server's queue, while the quit with code 9 goes to the calling
        // task's own queue and ends only the client's loop.
        PostMessage(c.partner, WM_USER + 30, 0, 0);
        PostQuitMessage(9);
        return 0;
    }
    if (m == WM_DDE_ACK) {
        // The state must be read before it is cleared, as it alone tells the two acks apart.
        // Clearing it also releases the client's peek loop, which spins while the state is 2.
        c.log.push_back(c.state == 1 ? "ack to initiate" : "ack to execute");
        if (c.state == 1)
            c.partner = static_cast<HWND>(wParam);
        c.state = 0;
        return 0;
    }
    return DefWindowProc(hwnd, m, wParam, lParam);
}

int server_main(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASS wc{};
    wc.lpfnWndProc = server_proc;
    wc.hInstance = instance;
    wc.lpszClassName = "Server";
    RegisterClass(&wc);
    talk().server_task = instance;
    talk().server =
        CreateWindow("Server", "Server", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, instance, nullptr);
    // Posted so that the client is started from the server's message loop and not before it runs.
    PostMessage(talk().server, WM_USER + 9, 0, 0);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0))
        DispatchMessage(&msg);
    return static_cast<int>(msg.wParam);
}

int client_main(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    Conversation& c = talk();
    WNDCLASS wc{};
    wc.lpfnWndProc = client_proc;
    wc.hInstance = instance;
    wc.lpszClassName = "Client";
    RegisterClass(&wc);
    c.client =
        CreateWindow("Client", "Client", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, instance, nullptr);
    // Must be set before the broadcast, because the ack arrives during the SendMessage call.
    c.state = 1;
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, c.client, 0);
    c.log.push_back(c.partner == c.server ? "partner found" : "no partner");
    c.state = 2;
    PostMessage(c.partner, WM_DDE_EXECUTE, c.client, MAKELPARAM(0, 77));
    // Peeking on an empty queue lets the server run, handle the command and post its ack. The
    // guard ends the wait after 100 peeks if no ack comes.
    for (int guard = 0; c.state == 2 && guard < 100; ++guard) {
        MSG msg;
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // Posted only after the peek loop, so the answer is fetched by the GetMessage loop below and
    // covers a task that waits there.
    PostMessage(c.partner, WM_USER + 20, c.client, 0);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0))
        DispatchMessage(&msg);
    return static_cast<int>(msg.wParam);
}

TEST_F(SessionTest, TasksTalkSideBySideThroughBroadcastAndPostedMessagesEachWithItsOwnQuit) {
    talk() = Conversation{};
    add_module("SERVER", server_main);
    add_module("CLIENT", client_main);
    // Returns the exit code of the server, the module started here. The client's 9 appears only in
    // the trace.
    EXPECT_EQ(m_session->run_module("SERVER", "C:\\SERVER.EXE"), 5);
    EXPECT_EQ(talk().log, (std::vector<std::string>{
                              "initiate", "ack to initiate", "partner found", "client started",
                              "execute 77", "server goes on", "ack to execute",
                              "posted during the client's GetMessage", "reply", "goodbye"}));
    EXPECT_TRUE(talk().server_in_own_task) << "a call across tasks switches the current task";
    EXPECT_EQ(trace_of("end"), (std::vector<std::string>{"end \"C:\\\\CLIENT.EXE\" 9",
                                                         "end \"C:\\\\SERVER.EXE\" 5"}));
    EXPECT_FALSE(IsWindow(talk().client)) << "a task's windows go when it ends";
}

TEST_F(SessionTest, QuitInsideAModalDialogEndsItAndTheOuterLoop) {
    HWND main = make_recorder("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // DialogBox returns -1 on failure and this ending gives 0, so -2 shows that the call never
    // returned.
    int result = -2;
    bool dialog_up = false;
    recorder().hook = [&](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 1) {
            result = DialogBox(module(), MAKEINTRESOURCE(200), hwnd, nullptr);
            return 0;
        }
        return std::nullopt;
    };
    PostMessage(main, WM_USER + 1, 0, 0);
    // The step runs while the dialog's own loop waits, so that loop is the first to meet the
    // WM_QUIT.
    m_input.then([&] {
        dialog_up = user::dialog_resource(GetActiveWindow()) == 200;
        PostQuitMessage(4);
    });
    EXPECT_EQ(run_loop(), 4) << "the dialog's loop posted the quit again";
    EXPECT_TRUE(dialog_up);
    EXPECT_EQ(result, 0) << "ended without EndDialog";
    EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(SessionTest, TheEndOfTheScriptUnwindsAWaitingProgram) {
    // Nothing is scripted, so GetMessage has nothing to wait for and the session ends under it.
    // The stack unwinds past the return, leaving no exit code and no "end" line.
    add_module("WAITER", [](HINSTANCE, HINSTANCE, LPSTR, int) {
        MSG msg;
        while (GetMessage(&msg, 0, 0, 0))
            DispatchMessage(&msg);
        return 1;
    });
    EXPECT_EQ(m_session->run_module("WAITER", "C:\\WAITER.EXE"), std::nullopt);
    EXPECT_TRUE(m_session->ended());
    EXPECT_TRUE(trace_of("end").empty());
}

} // namespace
} // namespace user_test
