// Tasks side by side: each on its own thread, the baton passing only where Windows 3.1
// yields. Two peer programs, A and B, where A started B: what A's call does, and in what order
// the two of them then see their messages.
#include "session_fixture.h"
#include "user/inspection.h"

#include <string>
#include <thread>
#include <vector>

namespace user_test {
namespace {

// Messages the peers react to.
constexpr UINT kPostBack = WM_USER + 1; // B posts kPosted back to A
constexpr UINT kPosted = WM_USER + 2;
constexpr UINT kSendBack = WM_USER + 3; // B sends kSent to A, then answers 7
constexpr UINT kSent = WM_USER + 4;
constexpr UINT kAnswerBox = WM_USER + 5; // B presses OK in the active message box
// The highest of the peers' message numbers. peer_proc hands everything above it to DefWindowProc,
// so a new message must be numbered below it or move that bound.
constexpr UINT kNote = WM_USER + 6;      // B only notes it

// State shared by both tasks' threads and by the test body. It has no lock: the threads touch it
// in turn, as the baton passes between them.
struct Peers {
    HWND a = 0;
    HWND b = 0;
    std::thread::id a_thread;
    std::thread::id b_thread;
    // Starts true and is only ever lowered, by peer_proc. A run in which no peer message arrives
    // leaves it true.
    bool each_on_its_own_thread = true;
    std::vector<std::string> log;
    // A plain function pointer, so a case can be a lambda only if it captures nothing. That is why
    // the cases reach the windows and the log through peers().
    void (*a_does)() = nullptr;
};

Peers& peers() {
    static Peers p;
    return p;
}

// A message that is none of the peers' own comes back as its number, so a stray one shows up in
// the log comparison instead of vanishing.
std::string name_of(UINT message) {
    switch (message) {
    case kPostBack:
        return "post back";
    case kPosted:
        return "posted";
    case kSendBack:
        return "send back";
    case kSent:
        return "sent";
    case kAnswerBox:
        return "answer the box";
    case kNote:
        return "note";
    default:
        return std::to_string(message);
    }
}

// Serves both windows and tells them apart by handle. While CreateWindow still runs, p.a or p.b is
// not yet set, but the creation messages lie below WM_USER and leave before the log or the thread
// check.
LRESULT peer_proc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    Peers& p = peers();
    const bool is_b = hwnd == p.b;
    if (m < WM_USER || m > kNote)
        return DefWindowProc(hwnd, m, wParam, lParam);
    if (std::this_thread::get_id() != (is_b ? p.b_thread : p.a_thread))
        p.each_on_its_own_thread = false;
    // Logged before B reacts, so "B gets send back" stands ahead of the "A gets sent" that the
    // reaction causes.
    p.log.push_back(std::string(is_b ? "B" : "A") + " gets " + name_of(m));
    if (!is_b)
        return 0;
    switch (m) {
    case kPostBack:
        PostMessage(p.a, kPosted, 0, 0);
        return 0;
    case kSendBack:
        // A is itself still waiting in its SendMessage to B here. Its procedure has to run inside
        // that wait, or neither call would return.
        SendMessage(p.a, kSent, 0, 0);
        return 7;
    case kAnswerBox:
        // Posted to the box, so the box's own message loop takes it. IDOK is 1, the answer the
        // case expects.
        PostMessage(GetActiveWindow(), WM_COMMAND, IDOK, 0);
        return 0;
    default:
        return 0;
    }
}

// Without WS_VISIBLE the window stays hidden, so painting adds no work that would disturb the
// switch counts.
HWND make_peer(HINSTANCE instance, const char* title) {
    WNDCLASS wc{};
    wc.lpfnWndProc = peer_proc;
    wc.hInstance = instance;
    wc.lpszClassName = "Peer";
    RegisterClass(&wc);
    return CreateWindow("Peer", title, WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, instance, nullptr);
}

// Thread and window are recorded before the first GetMessage, because A uses peers().b as soon as
// the program starter returns.
int b_main(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    peers().b_thread = std::this_thread::get_id();
    peers().b = make_peer(instance, "B");
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0))
        DispatchMessage(&msg);
    return 0;
}

uint64_t switches() {
    return kernel::kernel().baton().switches();
}

// Logs the difference only, as the counter runs on from the start of the programs: 0 means the
// baton stayed with A, 2 means one turn to B and back.
void log_switches_since(uint64_t before) {
    peers().log.push_back("switches " + std::to_string(switches() - before));
}

// A's window exists before B starts, so B has a target for whatever it posts or sends back.
int a_main(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    Peers& p = peers();
    p.a_thread = std::this_thread::get_id();
    p.a = make_peer(instance, "A");
    kernel::ProgramStart start;
    start.module = kernel::kernel().modules().find("PEERB");
    start.module_file = "C:\\PEERB.EXE";
    // By the Windows convention for starting programs, a result below 32 is an error. Returning 1
    // then fails the test's check on run_module.
    if (kernel::kernel().program_starter()(start) < 32)
        return 1;
    // Drops whatever was logged during the start, so the log holds only what A's call causes.
    p.log.clear();
    p.a_does();
    return 0;
}

struct YieldCase {
    const char* name;
    void (*a_does)();
    std::vector<std::string> expected;
};

const YieldCase yield_cases[] = {
    {"GetMessageRunsTheOthersPostedMessageFirst",
     [] {
         PostMessage(peers().b, kPostBack, 0, 0);
         MSG msg;
         // A's queue is empty, so the call yields. B handles the post and posts kPosted back,
         // which ends A's wait.
         GetMessage(&msg, 0, 0, 0);
         peers().log.push_back("A takes " + name_of(msg.message));
     },
     {"B gets post back", "A takes posted"}},
    {"PeekMessageKeepsTheBatonWhenNoOtherHasWork",
     [] {
         const uint64_t before = switches();
         MSG msg;
         peers().log.push_back(PeekMessage(&msg, 0, 0, 0, PM_REMOVE) ? "A peeks a message"
                                                                     : "A peeks nothing");
         log_switches_since(before);
     },
     {"A peeks nothing", "switches 0"}},
    {"PeekMessageLetsTheOtherWorkThenAnswers",
     [] {
         PostMessage(peers().b, kNote, 0, 0);
         // Read after the post, so the two switches counted belong to PeekMessage alone.
         const uint64_t before = switches();
         MSG msg;
         peers().log.push_back(PeekMessage(&msg, 0, 0, 0, PM_REMOVE) ? "A peeks a message"
                                                                     : "A peeks nothing");
         log_switches_since(before);
     },
     {"B gets note", "A peeks nothing", "switches 2"}},
    {"PeekMessageTakesItsOwnMessageBeforeTheOthersWork",
     [] {
         PostMessage(peers().b, kNote, 0, 0);
         // With a message of its own queued, PeekMessage answers without yielding, so B's note
         // leaves no line in the expected log.
         PostMessage(peers().a, kPosted, 0, 0);
         MSG msg;
         if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
             peers().log.push_back("A peeks " + name_of(msg.message));
     },
     {"A peeks posted"}},
    {"WaitMessageReturnsOnceTheOtherHasPostedToIt",
     [] {
         PostMessage(peers().b, kPostBack, 0, 0);
         // WaitMessage takes nothing out of the queue, so the GetMessage below still finds
         // kPosted.
         WaitMessage();
         peers().log.push_back("A wakes");
         MSG msg;
         GetMessage(&msg, 0, 0, 0);
         peers().log.push_back("A takes " + name_of(msg.message));
     },
     {"B gets post back", "A wakes", "A takes posted"}},
    {"YieldRunsTheOthersWorkThenGoesOn",
     [] {
         PostMessage(peers().b, kNote, 0, 0);
         Yield();
         peers().log.push_back("A goes on");
     },
     {"B gets note", "A goes on"}},
    {"YieldWithNoOtherWorkKeepsTheBaton",
     [] {
         const uint64_t before = switches();
         Yield();
         log_switches_since(before);
     },
     {"switches 0"}},
    {"SendMessageRunsOnTheReceiversThreadAndServesItsSendBackInTheWait",
     [] {
         const LRESULT answer = SendMessage(peers().b, kSendBack, 0, 0);
         peers().log.push_back("A hears " + std::to_string(answer));
     },
     {"B gets send back", "A gets sent", "A hears 7"}},
    {"AMessageBoxLoopYieldsToTheOthersWork",
     [] {
         // Queued before the box opens, since MessageBox does not return until it is answered. B
         // runs once the box's loop yields and then finds the box as the active window.
         PostMessage(peers().b, kAnswerBox, 0, 0);
         const int answer = MessageBox(peers().a, "Go on?", "A", MB_OKCANCEL);
         peers().log.push_back("A's box answers " + std::to_string(answer));
     },
     {"B gets answer the box", "A's box answers 1"}},
};

class YieldTest : public SessionTest, public ::testing::WithParamInterface<YieldCase> {};

TEST_P(YieldTest, PassesTheBatonAsWindowsYields) {
    peers() = Peers{};
    peers().a_does = GetParam().a_does;
    add_module("PEERA", a_main);
    add_module("PEERB", b_main);
    EXPECT_EQ(m_session->run_module("PEERA", "C:\\PEERA.EXE"), 0);
    EXPECT_EQ(peers().log, GetParam().expected);
    EXPECT_TRUE(peers().each_on_its_own_thread) << "a window's procedure runs on its task's thread";
    // Default thread ids compare equal, so this also fails if neither task recorded its thread.
    EXPECT_NE(peers().a_thread, peers().b_thread);
}

INSTANTIATE_TEST_SUITE_P(Calls, YieldTest, ::testing::ValuesIn(yield_cases),
                         [](const ::testing::TestParamInfo<YieldCase>& info) {
                             return std::string(info.param.name);
                         });

// A program that copies in a PeekMessage loop pays nothing for the others while they have
// nothing to do: the baton stays, and one message for the other costs one turn there and back.
TEST_F(SessionTest, ABusyPeekMessageLoopKeepsTheBaton) {
    peers() = Peers{};
    peers().a_does = [] {
        const uint64_t before = switches();
        MSG msg;
        for (int round = 0; round < 1000; ++round) {
            if (round == 500)
                PostMessage(peers().b, kNote, 0, 0);
            // An empty peek ends each round. In round 500 that peek first lets B handle its note,
            // which makes the two switches.
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
        }
        log_switches_since(before);
    };
    add_module("PEERA", a_main);
    add_module("PEERB", b_main);
    EXPECT_EQ(m_session->run_module("PEERA", "C:\\PEERA.EXE"), 0);
    EXPECT_EQ(peers().log, (std::vector<std::string>{"B gets note", "switches 2"}));
    EXPECT_GE(m_input.busy_waits(), 1000) << "every round still looked for busy input";
}

// Two programs, each with its modal message box open: the one started second, brought forward
// with Alt+Tab, is answered and ends while the first one's box stays up.
struct Questions {
    HWND first_box = 0;
    HWND second_box = 0;
    bool first_box_up_after_second_ended = false;
};

Questions& questions() {
    static Questions q;
    return q;
}

int second_main(HINSTANCE, HINSTANCE, LPSTR, int) {
    return MessageBox(0, "The second program asks.", "Second", MB_OK) == IDOK ? 0 : 1;
}

// Starts the other program before opening its own box, so the first box comes up last and the
// second must be brought forward.
int first_main(HINSTANCE, HINSTANCE, LPSTR, int) {
    kernel::ProgramStart start;
    start.module = kernel::kernel().modules().find("SECOND");
    start.module_file = "C:\\SECOND.EXE";
    if (kernel::kernel().program_starter()(start) < 32)
        return 1;
    return MessageBox(0, "The first program asks.", "First", MB_OK) == IDOK ? 0 : 1;
}

TEST_F(SessionTest, AProgramFinishesItsDialogWhileAnotherProgramsDialogStaysOpen) {
    questions() = Questions{};
    add_module("FIRST", first_main);
    add_module("SECOND", second_main);
    // The steps are queued before run_module and are played while the programs wait, when both
    // boxes can be found by title.
    m_input.then([] {
        questions().first_box = FindWindow(nullptr, "First");
        questions().second_box = FindWindow(nullptr, "Second");
    });
    m_input.key(VK_TAB, user::modifier::kAlt);
    m_input.then([this] {
        EXPECT_EQ(user::active_target(), questions().second_box) << "Alt+Tab brings it forward";
    });
    m_input.key(VK_RETURN);
    m_input.then([this] {
        // Exactly one "end" entry shows that the second program has finished and the first has
        // not.
        questions().first_box_up_after_second_ended =
            IsWindow(questions().first_box) && trace_of("end").size() == 1;
    });
    m_input.key(VK_RETURN);
    EXPECT_EQ(m_session->run_module("FIRST", "C:\\FIRST.EXE"), 0);
    EXPECT_NE(questions().first_box, 0) << "both boxes were up at once";
    EXPECT_NE(questions().second_box, 0);
    EXPECT_TRUE(questions().first_box_up_after_second_ended);
    EXPECT_EQ(trace_of("end"), (std::vector<std::string>{"end \"C:\\\\SECOND.EXE\" 0",
                                                         "end \"C:\\\\FIRST.EXE\" 0"}));
}

} // namespace
} // namespace user_test
