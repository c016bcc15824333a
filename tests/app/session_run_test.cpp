// `quillex run` from the command line to the exit status, with small programs of the test's
// own: the program's exit code, the statuses of a failed script, the errors before a session,
// the busy-step timing against a program's pump, and Program Manager started first.
#include "app/commands.h"
#include "app/machine_folder.h"
#include "app/modules.h"
#include "app/session_run.h"
#include "captured_output.h"
#include "support/test_folder.h"

#include "kernel/kernel.h"
#include "shell/progman.h"

#include <gtest/gtest.h>

#include <win16/win16.h>

#include <csignal>
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using apptest::Outcome;
using apptest::read_and_close;
using apptest::read_file;

// Ends at once, without a window or a wait, so it needs neither a script nor a user. The 7 also
// differs from the statuses 3, 4 and 5 that the launcher gives for its own failures in these
// tests.
int ExitsWithSeven(HINSTANCE, HINSTANCE, LPSTR, int) {
    return 7;
}

// The exit code is the id of the button pressed: 6 (IDYES) for Yes, 7 (IDNO) for No. The scripts
// below rely on these numbers in their expect ended steps.
int AsksAQuestion(HINSTANCE, HINSTANCE, LPSTR, int) {
    return MessageBox(0, "Carry on?", "Question", MB_YESNO | MB_ICONQUESTION);
}

// Nothing here posts WM_QUIT, so closing such a window does not by itself end a GetMessage loop.
LRESULT plain_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return DefWindowProc(hwnd, msg, wparam, lparam);
}

// The title serves as the class name too, so windows with different titles get classes of their
// own.
HWND make_window(HINSTANCE instance, const char* title) {
    WNDCLASS wc{};
    wc.lpfnWndProc = plain_proc;
    wc.hInstance = instance;
    // A class background may be a system colour number plus one; the one keeps colour 0 apart from
    // no brush at all.
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = title;
    RegisterClass(&wc);
    HWND hwnd = CreateWindow(title, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200, 0, 0,
                             instance, nullptr);
    // Key messages go to the window that has the focus, and WorksThenWaits depends on getting
    // them.
    SetFocus(hwnd);
    return hwnd;
}

// Works for twenty rounds looking for a key without waiting, then waits for one: the exit
// code tells when the key came, 100 + the round while busy, 1 once waiting.
int WorksThenWaits(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    HWND hwnd = make_window(instance, "Busy");
    MSG msg;
    // Rounds run from 0 to 19, so a key taken here gives an exit code from 100 to 119. PeekMessage
    // returns at once when the queue is empty, which makes these waits busy ones for the script.
    for (int round = 0; round < 20; ++round)
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_KEYDOWN)
                return 100 + round;
            DispatchMessage(&msg);
        }
    // From here the program blocks until a message comes, which is the idle point that plain steps
    // wait for.
    while (GetMessage(&msg, 0, 0, 0)) {
        if (msg.message == WM_KEYDOWN) {
            DestroyWindow(hwnd);
            return 1;
        }
        DispatchMessage(&msg);
    }
    // Reached only by WM_QUIT; 0 is neither of the answers that the test accepts.
    return 0;
}

// Texts that would drive a terminal, in a caption, a button, a list item and a message box.
int ShowsOddTexts(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    HWND hwnd = make_window(instance, "Odd\x1b[2J");
    // The caption is split in two literals because a hex escape takes in every hex digit that
    // follows it: joined, "\x07" would swallow the B of Bell.
    CreateWindow("button",
                 "\x07"
                 "Bell\x7f",
                 WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, hwnd, static_cast<HMENU>(5), instance,
                 nullptr);
    HWND list = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 40, 120, 60,
                             hwnd, static_cast<HMENU>(6), instance, nullptr);
    // The bytes 81 and 9D have no printable character in cp1252; the test expects them as the C1
    // controls U+0081 and U+009D.
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("\x81item\x9d"));
    // The box stays open while the script fails, so the picture of the screen holds the main
    // window, its controls and the box together.
    return MessageBox(hwnd, "Ring\x07\x1b]0;title\x07", "Box\x1b[H", MB_OK);
}

// Closed from outside: signals itself, then works on in a PeekMessage loop (exit code 99 if
// the session never ends it), or waits in a message box while a thread sends the signal.
int SignalsWhileBusy(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // The window comes first because the script played against this program begins by expecting
    // the title "Busy".
    make_window(instance, "Busy");
    ::kill(::getpid(), SIGTERM);
    MSG msg;
    // The number of rounds is bounded so that a session which ignores the signal ends in a wrong
    // status, 99, and not in a test that hangs.
    for (int round = 0; round < 1000000; ++round)
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    return 99;
}

int SignalledWhileWaiting(HINSTANCE, HINSTANCE, LPSTR, int) {
    // MessageBox blocks this thread, so another one must send the signal. It is detached because
    // destroying a std::thread that can still be joined terminates the process.
    std::thread([] {
        // The delay gives the message box time to open and start waiting, so that the signal meets
        // a waiting program and not one still starting.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(::getpid(), SIGINT);
    }).detach();
    return MessageBox(0, "Waiting", "Wait", MB_OK);
}

// A stand-in shell: a window and a loop, until the session ends.
int Shell(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    make_window(instance, "Shell");
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0))
        DispatchMessage(&msg);
    return 0;
}

// Runs whole sessions inside the test process. Each test has a folder of its own holding the
// machine m, the script t.txt, the trace trace.txt and the screenshots in shots; script() writes
// the steps, run() plays a session and returns its status and output, and the trace is read back
// from the file afterwards.
class SessionRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(launcher::create_machine(machine()).status, launcher::MachineStatus::Created);
        // Each name also needs an entry in register_test_modules: SEVEN.EXE on the drive holds
        // just a line naming SEVEN, and the code that runs is ExitsWithSeven. A new test program
        // has to be added in both places.
        for (const char* name : {"SEVEN", "ASK", "BUSY", "ODD", "SIGBUSY", "SIGWAIT"})
            std::ofstream(m_root / "m" / "C" / (std::string(name) + ".EXE"))
                << "QUILLEX PROGRAM " << name << "\r\n";
    }

    std::string machine() const { return (m_root / "m").string(); }
    std::string path(const char* name) const { return (m_root / name).string(); }

    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // run() reads it. An earlier script is replaced.
    void script(const std::string& text) { std::ofstream(m_root / "t.txt") << text; }

    // quillex run PROGRAM --machine M --display headless [--script t.txt] --trace trace.txt
    Outcome run(const char* program, bool with_script, bool with_shell = false,
                launcher::Display display = launcher::Display::Headless) {
        launcher::RunOptions options;
        options.program = program;
        options.machine = machine();
        options.display = display;
        // An empty name means no script, which is a different case from a script without steps.
        options.script = with_script ? path("t.txt") : "";
        options.trace = path("trace.txt");
        options.screenshots = path("shots");
        // Without the shell, the end of the program is the end of the session; with it, the
        // session goes on and further steps can be played.
        options.progman = with_shell;
        // Separate files keep the messages apart from standard output, so that tests can compare
        // the error text exactly.
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        Outcome outcome;
        outcome.status = launcher::run_session(options, register_test_modules, out, err);
        outcome.out = read_and_close(out);
        outcome.err = read_and_close(err);
        return outcome;
    }

    // Static, so that it can be passed to run_session as a plain function and also be called from
    // the lambda of the test that adds the real shell.
    static void register_test_modules(kernel::Kernel& kernel) {
        kernel.modules().add({"SEVEN", ExitsWithSeven, nullptr, 0});
        kernel.modules().add({"ASK", AsksAQuestion, nullptr, 0});
        kernel.modules().add({"BUSY", WorksThenWaits, nullptr, 0});
        kernel.modules().add({"ODD", ShowsOddTexts, nullptr, 0});
        kernel.modules().add({"SIGBUSY", SignalsWhileBusy, nullptr, 0});
        kernel.modules().add({"SIGWAIT", SignalledWhileWaiting, nullptr, 0});
        kernel.modules().add({"PROGMAN", Shell, nullptr, 0});
    }

    // Has to be declared before m_root, which is initialised from it: members are initialised in
    // the order of their declaration.
    test_support::TestFolder m_folder{"run"};
    const fs::path m_root = m_folder.path();
};

TEST_F(SessionRunTest, TheProgramsExitCodeIsTheStatus) {
    Outcome outcome = run("C:\\SEVEN.EXE", false);
    EXPECT_EQ(outcome.status, 7) << outcome.err;
    // The trace escapes backslashes, so C:\SEVEN.EXE is written with two of them, and each of
    // those is doubled again in this literal. With the shell left out, these two lines are the
    // entire trace.
    EXPECT_EQ(read_file(path("trace.txt")),
              "start \"C:\\\\SEVEN.EXE\"\nend \"C:\\\\SEVEN.EXE\" 7\n");
}

TEST_F(SessionRunTest, AScriptAnswersAMessageBoxByItsButtons) {
    struct Case {
        const char* script;
        int status;
    };
    // Four ways to the same buttons: by caption without the ampersand, by caption with it, by the
    // mnemonic key N, and by Enter, which presses the default button, Yes. The status is the id of
    // the button, 6 or 7.
    const Case cases[] = {
        {"expect window \"Question\"\nexpect text \"Carry on?\"\nclick \"Yes\"\nexpect ended 6\n",
         IDYES},
        {"click \"&No\"\nexpect ended\n", IDNO},
        {"key N\n", IDNO},
        {"screenshot question\nkey Enter\n", IDYES},
    };
    for (const Case& c : cases) {
        script(c.script);
        Outcome outcome = run("C:\\ASK.EXE", true);
        EXPECT_EQ(outcome.status, c.status) << c.script << outcome.err;
    }
    // Only the last case takes a screenshot, and the test never makes the shots folder itself.
    EXPECT_TRUE(fs::is_regular_file(path("shots/question.png")));
}

TEST_F(SessionRunTest, AFailedScriptEndsWithStatusThreeAndSaysWhy) {
    struct Case {
        const char* script;
        const char* reason;
    };
    // The box stays open until a step clicks Yes, which ends the program with 6. The cases without
    // that click fail against an open box, the others after the session has ended or against its
    // exit code.
    const Case cases[] = {
        {"expect window \"Question\"\nexpect text \"Stop?\"\n",
         "t.txt:2: expect text \"Stop?\": the window \"Question\" shows no such text"},
        {"click \"Continue\"\n",
         "t.txt:1: click \"Continue\": no control \"Continue\" in the window \"Question\""},
        {"expect window \"Question\"\n",
         "t.txt: the script ended while the program waits for input"},
        {"click Yes\nexpect ended 7\n",
         "t.txt:2: expect ended 7: the program ended with exit code 6, not 7"},
        {"expect ended\n", "t.txt:1: expect ended: the program has not ended: it waits for input "
                           "in the window \"Question\""},
        {"open \"Korvu Purchaser\"\n", "t.txt:1: open \"Korvu Purchaser\": Program Manager is not "
                                       "running in this session, so there is no item to open"},
        // The program's end is the session's when no shell runs: nothing after it is played.
        {"click Yes\nexpect window \"Question\"\n",
         "t.txt:2: expect window \"Question\": the session ended before this step: C:\\ASK.EXE "
         "ended with exit code 6"},
        {"click Yes\nexpect ended 6\nscreenshot after\n",
         "t.txt:3: screenshot after: the session ended before this step: C:\\ASK.EXE ended with "
         "exit code 6"},
    };
    for (const Case& c : cases) {
        script(c.script);
        Outcome outcome = run("C:\\ASK.EXE", true);
        EXPECT_EQ(outcome.status, launcher::exit_script_failed) << c.script;
        // Joining an empty name leaves the root folder with a slash at its end, so the expected
        // text begins with the full path of t.txt.
        EXPECT_NE(outcome.err.find(path("") + c.reason), std::string::npos) << c.script << "\n"
                                                                            << outcome.err;
        // Reasons that speak of an exit code come after the program has ended, when its message
        // box is gone and no longer in the picture.
        if (std::string(c.reason).find("exit code") == std::string::npos) {
            EXPECT_NE(outcome.err.find("window \"Question\" (message box)"), std::string::npos)
                << "the screen's picture follows the reason\n"
                << outcome.err;
        }
    }
}

// The steps of an included script fail as their own: with its file and line, whichever
// script included it.
TEST_F(SessionRunTest, AStepOfAnIncludedScriptFailsWithItsFileAndLine) {
    fs::create_directories(m_root / "walk");
    std::ofstream(m_root / "walk" / "ask.txt") << "expect window \"Question\"\n"
                                                  "expect text \"Stop?\"\n";
    script("# the question, then more\ninclude \"walk/ask.txt\"\nclick Yes\n");
    Outcome outcome = run("C:\\ASK.EXE", true);
    EXPECT_EQ(outcome.status, launcher::exit_script_failed) << outcome.err;
    EXPECT_NE(outcome.err.find(path("walk/ask.txt") +
                               ":2: expect text \"Stop?\": the window \"Question\" shows no such "
                               "text"),
              std::string::npos)
        << outcome.err;

    // A misspelt step is found while parsing. The whole error output is compared, so neither a
    // played step nor a picture of the screen may add anything to it, although the first step
    // would have held.
    std::ofstream(m_root / "walk" / "ask.txt") << "expect window \"Question\"\nclik Yes\n";
    outcome = run("C:\\ASK.EXE", true);
    EXPECT_EQ(outcome.status, launcher::exit_usage) << outcome.err;
    EXPECT_EQ(outcome.err, path("walk/ask.txt") + ":2: unknown step \"clik\"\n");
}

// A failure's reason and picture show the programs' texts escaped, so that nothing they hold
// reaches the terminal raw: not ESC, BEL, DEL, nor a C1 control.
TEST_F(SessionRunTest, AFailureShowsControlCharactersEscaped) {
    struct Case {
        const char* script; // nullptr: no script, nobody answers
        int status;
        const char* reason;
    };
    const Case cases[] = {
        {"expect window \"Box\"\n", launcher::exit_script_failed,
         "the active window is \"Box\\u001b[H\""},
        {"expect text \"Nothing\"\n", launcher::exit_script_failed,
         "the window \"Box\\u001b[H\" shows no such text"},
        {"click \"Nope\"\n", launcher::exit_script_failed,
         "no control \"Nope\" in the window \"Box\\u001b[H\""},
        {nullptr, launcher::exit_failure, "waits for input"},
    };
    for (const Case& c : cases) {
        // t.txt is written only when there is a script to play; the last case runs with none and
        // fails because nobody can answer the box.
        if (c.script)
            script(c.script);
        Outcome outcome = run("C:\\ODD.EXE", c.script != nullptr);
        // A std::string must not be built from a null pointer, so the case without a script gets a
        // name for the messages.
        const std::string name = c.script ? c.script : "no script";
        EXPECT_EQ(outcome.status, c.status) << name << outcome.err;
        // An empty result means that no raw control character was found anywhere in the output,
        // neither in the reason nor in the picture.
        EXPECT_EQ(apptest::raw_control_in(outcome.err), "") << name << outcome.err;
        // Whatever the reason, the picture must show every odd text: the box never closes in these
        // cases, so all the windows are still up.
        for (const char* shown :
             {c.reason, "window \"Odd\\u001b[2J\"", "\"\\u0007Bell\\u007f\"",
              "\"\\u0081item\\u009d\"", "\"Ring\\u0007\\u001b]0;title\\u0007\""})
            EXPECT_NE(outcome.err.find(shown), std::string::npos) << name << ": " << shown << "\n"
                                                                  << outcome.err;
    }
}

TEST_F(SessionRunTest, ErrorsBeforeTheSessionHaveTheirOwnStatus) {
    script("clik \"Yes\"\n");
    Outcome outcome = run("C:\\ASK.EXE", true);
    EXPECT_EQ(outcome.status, launcher::exit_usage);
    EXPECT_NE(outcome.err.find("unknown step"), std::string::npos) << outcome.err;

    // The program is looked up only once the session is being started, so this is the status for
    // what cannot run, not the one for bad usage above.
    outcome = run("C:\\MISSING.EXE", false);
    EXPECT_EQ(outcome.status, launcher::exit_cannot_run);
    EXPECT_NE(outcome.err.find("cannot start C:\\MISSING.EXE: file not found (error 2)"),
              std::string::npos)
        << outcome.err;

    // This file exists but is no program, which gives error 11 where a missing file gives error 2.
    outcome = run("C:\\WINDOWS\\SYSTEM.INI", false);
    EXPECT_EQ(outcome.status, launcher::exit_cannot_run);
    EXPECT_NE(outcome.err.find("(error 11)"), std::string::npos) << outcome.err;
}

// A session that cannot be set up says why, and what to do, with status 4, whatever stands in
// the way.
TEST_F(SessionRunTest, ASessionThatCannotBeSetUpEndsWithStatusFour) {
    // Each case changes otherwise good options in one respect and names a part of the message that
    // must come out.
    struct Case {
        const char* name;
        std::function<void(launcher::RunOptions&)> spoil;
        std::string message;
    };
    const fs::path root = m_root;
    std::ofstream(root / "plain.txt") << "a file\n";
    std::ofstream(root / "read-only.txt") << "kept\n";
    // With only the read bit left, opening the file for writing fails for an ordinary user; root
    // is not held back by it, so that case is added only for others.
    fs::permissions(root / "read-only.txt", fs::perms::owner_read);
    // A port in use: bound and listening here for as long as the cases run.
    const int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the address is still 0, so the system picks a free one; getsockname then tells
    // which, and the port case asks for the same number.
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(taken, 1), 0);
    ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const uint16_t port = ntohs(address.sin_port);
    // The display server's names are given back for the tests after this one.
    std::vector<std::pair<const char*, std::optional<std::string>>> names;
    // The values are copied because the pointer from getenv need not survive unsetenv. An absent
    // variable is kept as nullopt, apart from one set to an empty string.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        names.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    const std::string trace_advice = "; --trace takes a file that can be written in a folder "
                                     "that exists, or - for standard output\n";
    std::vector<Case> cases = {
        {"no machine",
         [&](launcher::RunOptions& o) {
             // The note makes the folder non-empty, and it has no machine.ini, so it can neither
             // be used as a machine nor be made into one.
             o.machine = (root / "other").string();
             std::ofstream(root / "other" / "notes.txt") << "mine\n";
         },
         "is not a machine (it has no machine.ini) and is not empty"},
        {"trace in a missing folder",
         [&](launcher::RunOptions& o) { o.trace = (root / "no" / "t.txt").string(); },
         "cannot write the trace to " + (root / "no" / "t.txt").string() +
             ": No such file or directory" + trace_advice},
        {"trace below a file",
         [&](launcher::RunOptions& o) { o.trace = (root / "plain.txt" / "t.txt").string(); },
         "cannot write the trace to " + (root / "plain.txt" / "t.txt").string() +
             ": Not a directory" + trace_advice},
        {"port in use",
         [&](launcher::RunOptions& o) {
             // The port only matters to the browser display, so the case has to change both
             // options.
             o.display = launcher::Display::Browser;
             o.port = port;
         },
         "cannot show the session (--display browser): 127.0.0.1 port " + std::to_string(port) +
             " is in use; give another --port, or leave it out for any free one\n"},
        {"no display server",
         [&](launcher::RunOptions& o) {
             o.display = launcher::Display::Window;
             ::unsetenv("DISPLAY");
             ::unsetenv("WAYLAND_DISPLAY");
         },
         "cannot show the session (--display window): no display server (neither DISPLAY nor "
         "WAYLAND_DISPLAY is set); --display browser shows the session in a browser instead\n"},
        // Last: the machine stays spoilt.
        {"machine.ini",
         [&](launcher::RunOptions& o) {
             std::ofstream(fs::path(o.machine) / "machine.ini") << "[drives]\r\nA=tape\r\n";
         },
         "machine.ini:2: bad value for A: tape; correct its machine.ini\n"},
    };
    // The owner may write a read-only file when that owner is root.
    if (::geteuid() != 0)
        cases.insert(cases.begin(),
                     {"read-only trace",
                      [&](launcher::RunOptions& o) { o.trace = (root / "read-only.txt").string(); },
                      "cannot write the trace to " + (root / "read-only.txt").string() +
                          ": Permission denied" + trace_advice});
    // A case added later belongs before the machine.ini one, as the read-only case is put at the
    // front: anything run after it would fail over the broken file and not for its own reason.
    for (const Case& c : cases) {
        fs::create_directories(m_root / "other");
        launcher::RunOptions options;
        options.program = "C:\\SEVEN.EXE";
        options.machine = machine();
        options.display = launcher::Display::Headless;
        options.progman = false;
        // Called after the good options are filled in, so that a case can override any of them.
        c.spoil(options);
        std::FILE* err = std::tmpfile();
        // One file takes both streams, so a message is found whichever of them it went to.
        const int status = launcher::run_session(options, register_test_modules, err, err);
        const std::string messages = read_and_close(err);
        // SEVEN.EXE would have ended with 7, so this status also shows that the program's own code
        // was not returned.
        EXPECT_EQ(status, launcher::exit_cannot_run) << c.name << "\n" << messages;
        EXPECT_NE(messages.find(c.message), std::string::npos) << c.name << "\n" << messages;
    }
    ::close(taken);
    // Only names that had a value are set again; one that was absent before is still absent now.
    for (const auto& [name, value] : names)
        if (value)
            ::setenv(name, value->c_str(), 1);
    EXPECT_FALSE(fs::exists(m_root / "other" / ".session.lock"))
        << "a folder that is no machine is left as it was";
    // The refused trace must not have emptied the file. Run as root, the case is left out and the
    // file is simply untouched.
    EXPECT_EQ(read_file(root / "read-only.txt"), "kept\n");
}

TEST_F(SessionRunTest, TheBrowserDisplayShowsTheSessionOnTheLoopback) {
    // The program ends without waiting for input, so no page has to be opened for the session to
    // finish.
    Outcome outcome = run("C:\\SEVEN.EXE", false, false, launcher::Display::Browser);
    EXPECT_EQ(outcome.status, 7) << outcome.err;
    EXPECT_NE(outcome.err.find("the session is at http://127.0.0.1:"), std::string::npos)
        << outcome.err;
}

// A signal closes the session from outside wherever the program is: the busy one at its next
// PeekMessage, the waiting one in the browser's wait for a page. Programs unwind and the
// status says so; afterwards the signals act as they did before.
TEST_F(SessionRunTest, ASignalClosesTheSessionFromOutsideWithStatusFive) {
    struct Case {
        const char* program;
        bool with_script;
        launcher::Display display;
        const char* signal;
    };
    // The waiting program needs the browser display: on the headless one, a wait with nobody to
    // answer fails at once, before the signal is sent.
    const Case cases[] = {
        {"C:\\SIGBUSY.EXE", false, launcher::Display::Headless, "SIGTERM"},
        {"C:\\SIGBUSY.EXE", true, launcher::Display::Headless, "SIGTERM"},
        {"C:\\SIGWAIT.EXE", false, launcher::Display::Browser, "SIGINT (Ctrl+C)"},
    };
    // Only the second case plays it. Its last step can never hold once the signal cuts the program
    // off, so the launcher has to report the signal and not the step.
    script("expect window \"Busy\"\nexpect ended 99\n");
    for (const Case& c : cases) {
        Outcome outcome = run(c.program, c.with_script, false, c.display);
        EXPECT_EQ(outcome.status, launcher::exit_closed) << c.program << "\n" << outcome.err;
        EXPECT_NE(outcome.err.find(std::string("the session was closed from outside by ") +
                                   c.signal + " before " + c.program + " ended"),
                  std::string::npos)
            << outcome.err;
        EXPECT_EQ(outcome.err.find("t.txt"), std::string::npos)
            << "the script's steps left are not its failure\n"
            << outcome.err;
        // A program that ends by itself leaves an end line in the trace, so its absence shows that
        // the exit code 99 was never reached.
        EXPECT_EQ(read_file(path("trace.txt")).find("end \""), std::string::npos)
            << "the program was cut off, not ended";
        // The lock taken here is a temporary that goes away with this statement; were it kept, the
        // next case could not use the machine.
        EXPECT_TRUE(launcher::SessionLock::take(machine()).lock) << "the machine is free again";
    }
    struct sigaction now {};
    // With a null new action, sigaction only reports the current one and changes nothing.
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << "the launcher's handler is gone with its session";
}

// SDL and the dozens of libraries it brings are the window's alone: a session shown anywhere
// else neither loads nor starts them.
TEST_F(SessionRunTest, OnlyTheWindowDisplayLoadsSdl) {
    for (launcher::Display display : {launcher::Display::Headless, launcher::Display::Browser}) {
        Outcome outcome = run("C:\\SEVEN.EXE", false, false, display);
        EXPECT_EQ(outcome.status, 7) << outcome.err;
    }
    // RTLD_NOLOAD loads nothing and gives a handle only if the library is already in the process.
    // The check covers the entire process, so a test that loaded SDL earlier and kept it would
    // make this one fail.
    EXPECT_EQ(dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD), nullptr);
}

TEST_F(SessionRunTest, WithoutAScriptNobodyAnswersAWaitingProgram) {
    Outcome outcome = run("C:\\ASK.EXE", false);
    EXPECT_EQ(outcome.status, launcher::exit_failure);
    EXPECT_NE(outcome.err.find("waits for input, and the headless display has no user"),
              std::string::npos)
        << outcome.err;
    // The picture of the screen follows the reason here too, so that a user can see which question
    // was left open.
    EXPECT_NE(outcome.err.find("text \"Carry on?\""), std::string::npos) << outcome.err;
}

TEST_F(SessionRunTest, BusyStepsReachAProgramsPumpAndPlainStepsWaitForIdle) {
    // The key is due at the first PeekMessage that asks for events, so it must arrive in one of
    // the twenty busy rounds, with a code from 100 to 119.
    script("busy key Escape\n");
    Outcome outcome = run("C:\\BUSY.EXE", true);
    EXPECT_GE(outcome.status, 100) << "the key came while the program was busy\n" << outcome.err;
    EXPECT_LT(outcome.status, 120) << outcome.err;

    // Without the word busy, the same key is held back through all twenty rounds and is given only
    // when GetMessage waits, which makes the exit code 1.
    script("key Escape\nexpect ended 1\n");
    outcome = run("C:\\BUSY.EXE", true);
    EXPECT_EQ(outcome.status, 1) << "the key waited for the program to wait\n" << outcome.err;
}

TEST_F(SessionRunTest, ProgramManagerRunsFirstAndTheProgramStartsFromIt) {
    // The last step can be played only because the shell keeps the session alive after ASK.EXE has
    // ended with 6. Running out of steps after that is no failure.
    script("click Yes\nexpect ended 6\nexpect window \"Shell\"\n");
    Outcome outcome = run("C:\\ASK.EXE", true, true);
    // The status is the exit code of the program that was asked for, not that of the shell around
    // it.
    EXPECT_EQ(outcome.status, IDYES) << outcome.err;
    const std::string trace = read_file(path("trace.txt"));
    // Searching backwards from position 0 can match only there, so this checks that the trace
    // begins with the two start lines, the shell's first.
    EXPECT_EQ(trace.rfind("start \"C:\\\\WINDOWS\\\\PROGMAN.EXE\"\nstart \"C:\\\\ASK.EXE\"\n", 0),
              0u)
        << trace;
    EXPECT_NE(trace.find("end \"C:\\\\ASK.EXE\" 6\n"), std::string::npos) << trace;

    // The same script stays in place, and its last step cannot hold without a shell, so only the
    // trace is checked here. The second run has written that file anew.
    outcome = run("C:\\ASK.EXE", true, false);
    EXPECT_EQ(read_file(path("trace.txt")).find("PROGMAN"), std::string::npos)
        << "--no-progman leaves it out";
}

// The real Program Manager with one group: an item opened by its title starts its program
// beneath Program Manager, after the session's own program has ended.
TEST_F(SessionRunTest, OpenDoubleClicksAProgramManagerItem) {
    // The shell reads its groups from files in the WINDOWS folder: PROGMAN.INI names the group
    // file, which holds the title that the script opens and the command behind it.
    const fs::path windows = m_root / "m" / "C" / "WINDOWS";
    std::ofstream(windows / "PROGMAN.INI") << "[Groups]\r\nGroup1=TOOLS.GRP\r\n";
    std::ofstream(windows / "TOOLS.GRP")
        << "[Group]\r\nName=Tools\r\n[Item1]\r\nCommand=C:\\ASK.EXE\r\nTitle=Ask me\r\n";
    auto with_real_shell = [](kernel::Kernel& kernel) {
        register_test_modules(kernel);
        kernel.modules().add(launcher::progman_module());
    };
    script("expect ended 7\nopen \"Ask me\"\nexpect window \"Question\"\nclick Yes\n"
           "open \"Nothing\"\n");
    // The options are filled in by hand because run() always passes register_test_modules. The
    // shell option keeps its default, which must start Program Manager for the open step to work.
    launcher::RunOptions options;
    options.program = "C:\\SEVEN.EXE";
    options.machine = machine();
    options.display = launcher::Display::Headless;
    options.script = path("t.txt");
    options.trace = path("trace.txt");
    std::FILE* err = std::tmpfile();
    const int status = launcher::run_session(options, with_real_shell, err, err);
    const std::string messages = read_and_close(err);
    EXPECT_EQ(status, launcher::exit_script_failed) << messages;
    EXPECT_NE(messages.find("t.txt:5: open \"Nothing\": Program Manager has no item \"Nothing\""),
              std::string::npos)
        << messages;
    const std::string trace = read_file(path("trace.txt"));
    // The two lines must be neighbours: the opened program starts after the session's own has
    // ended, with nothing between them.
    EXPECT_NE(trace.find("end \"C:\\\\SEVEN.EXE\" 7\nstart \"C:\\\\ASK.EXE\"\n"), std::string::npos)
        << trace;
    EXPECT_NE(trace.find("end \"C:\\\\ASK.EXE\" 6\n"), std::string::npos) << trace;
}

TEST_F(SessionRunTest, GroupsListsProgramManagersGroups) {
    const fs::path windows = m_root / "m" / "C" / "WINDOWS";
    std::ofstream(windows / "PROGMAN.INI") << "[Groups]\r\nGroup1=TOOLS.GRP\r\n";
    // The second title ends in the cp1252 byte E9, an e acute, which the listing must give as the
    // two UTF-8 bytes C3 A9.
    std::ofstream(windows / "TOOLS.GRP") << "[Group]\r\nName=Tools\r\n[Item1]\r\nCommand=C:\\"
                                            "ASK.EXE\r\nTitle=Ask me\r\n[Item2]\r\nCommand=D:\\"
                                            "QLX.EXE\r\nTitle=Caf\xE9\r\n";
    // Goes through launcher_main like a real command line. The arguments are strings of its own,
    // with the folder taken by value, because argv needs characters that may be written to.
    auto groups = [](std::string dir, std::string* listing) {
        std::string program = "quillex", command = "groups", option = "--machine";
        char* argv[] = {program.data(), command.data(), option.data(), dir.data()};
        std::FILE* out = std::tmpfile();
        const int status = launcher::launcher_main(4, argv, out, out);
        *listing = read_and_close(out);
        return status;
    };
    std::string listing;
    EXPECT_EQ(groups(machine(), &listing), 0);
    // The group name stands alone on its line; its items follow, each indented by a tab, with
    // another tab between title and command.
    EXPECT_EQ(listing, "Tools\n\tAsk me\tC:\\ASK.EXE\n\tCaf\xC3\xA9\tD:\\QLX.EXE\n");
    // What is no machine is said so, with the status of a session that cannot run there.
    EXPECT_EQ(groups(path("none"), &listing), launcher::exit_cannot_run);
    EXPECT_NE(listing.find("no machine folder"), std::string::npos) << listing;
    // Having a C folder is not enough to count as a machine, so this folder is refused with a
    // message different from that for a missing one.
    fs::create_directories(m_root / "plain" / "C");
    EXPECT_EQ(groups(path("plain"), &listing), launcher::exit_cannot_run);
    EXPECT_NE(listing.find("is not a machine"), std::string::npos) << listing;
    std::ofstream(m_root / "file") << "text";
    EXPECT_EQ(groups(path("file"), &listing), launcher::exit_cannot_run);
    EXPECT_NE(listing.find("is not a folder"), std::string::npos) << listing;
}

} // namespace
