// A person's installation in the window, on a private X server, with xdotool's clicks and typing
// reaching the launcher as they reach it from a desktop; the session is recorded, and the
// recording replays headless on a fresh machine to the same drives and the same status.
#include "app/commands.h"
#include "app/machine_folder.h"
#include "captured_output.h"
#include "display/xvfb_server.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::read_host_file;

// The files of a machine's writable drives, by path below the machine folder.
std::map<std::string, std::string> drive_files(const fs::path& machine) {
    std::map<std::string, std::string> files;
    for (const char* drive : {"A", "C"})
        for (const auto& entry : fs::recursive_directory_iterator(machine / drive))
            files[fs::relative(entry.path(), machine).generic_string()] =
                entry.is_directory() ? "(folder)" : read_host_file(entry.path());
    return files;
}

class WindowRecording : public ::testing::Test {
  protected:
    void SetUp() override {
        if (m_xvfb.display().empty())
            GTEST_SKIP() << "no X server for the window: " << m_xvfb.why();
        ASSERT_EQ(access("/usr/bin/xdotool", X_OK), 0)
            << "xdotool is missing (Debian package xdotool; scripts/bootstrap installs it)";
    }
    void TearDown() override {
        if (m_session > 0) {
            kill(m_session, SIGKILL);
            waitpid(m_session, nullptr, 0);
        }
    }

    // The launcher in a window of the private X server, at the screen's own size.
    void start_session(const fs::path& machine, const fs::path& recording) {
        std::vector<std::string> args = {QUILLEX_BINARY,
                                         "run",
                                         "install",
                                         "--machine",
                                         machine,
                                         "--display",
                                         "window",
                                         "--scale",
                                         "1",
                                         "--record",
                                         recording,
                                         "--trace",
                                         m_folder.path() / "trace.txt"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        // In the sanitizer build the window's X and D-Bus libraries keep allocations for the
        // life of the process, which its leak check would count; the launcher's own code is
        // checked for leaks where it runs in this process (the replay below).
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::vector<std::string> env = {
            "DISPLAY=" + m_xvfb.display(), "SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software",
            std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                "detect_leaks=0"};
        for (char** e = environ; *e; ++e)
            if (!std::string_view(*e).starts_with("DISPLAY=") &&
                !std::string_view(*e).starts_with("WAYLAND_DISPLAY=") &&
                !std::string_view(*e).starts_with("ASAN_OPTIONS=") &&
                !std::string_view(*e).starts_with("SDL_"))
                env.push_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string err = (m_folder.path() / "session.err").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        ASSERT_EQ(posix_spawn(&m_session, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        for (int tries = 0; tries < 100 && m_window.empty(); ++tries) {
            std::this_thread::sleep_for(100ms);
            m_window = xdotool("search --name '^Quillex$'");
            m_window = m_window.substr(0, m_window.find('\n'));
        }
        ASSERT_FALSE(m_window.empty()) << "the window never showed\n" << read_host_file(err);
    }

    // What xdotool prints for these arguments, on the private X server.
    std::string xdotool(const std::string& arguments) {
        const std::string command =
            "DISPLAY=" + m_xvfb.display() + " /usr/bin/xdotool " + arguments + " 2>/dev/null";
        std::string out;
        if (std::FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe))
                out += buffer;
            pclose(pipe);
        }
        return out;
    }
    void click(int x, int y) {
        xdotool("mousemove --window " + m_window + " " + std::to_string(x) + " " +
                std::to_string(y) + " click 1");
    }

    // Waits until the recording holds line, which it writes once the session has taken the
    // step in, and lets the programs answer it before the next one.
    void wait_for_step(const fs::path& recording, const std::string& line) {
        for (int tries = 0; tries < 300; ++tries) {
            if (read_host_file(recording).find(line + "\n") != std::string::npos) {
                std::this_thread::sleep_for(300ms);
                return;
            }
            std::this_thread::sleep_for(50ms);
        }
        FAIL() << "the recording never got " << line << ":\n" << read_host_file(recording);
    }

    // Waits until the trace holds a line that starts so (a dialog shown), and the program waits.
    void wait_for_trace(const std::string& start) {
        for (int tries = 0; tries < 300; ++tries) {
            const std::string trace = read_host_file(m_folder.path() / "trace.txt");
            if (trace.starts_with(start) || trace.find("\n" + start) != std::string::npos) {
                std::this_thread::sleep_for(300ms);
                return;
            }
            std::this_thread::sleep_for(50ms);
        }
        FAIL() << "the trace never got " << start << ":\n"
               << read_host_file(m_folder.path() / "session.err") << "\n"
               << read_host_file(m_folder.path() / "trace.txt");
    }

    int wait_for_end() {
        for (int tries = 0; tries < 300; ++tries) {
            int status = 0;
            if (waitpid(m_session, &status, WNOHANG) == m_session) {
                m_session = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(50ms);
        }
        return -1;
    }

    display_test::XvfbServer m_xvfb;
    test_support::TestFolder m_folder{"window-recording"};
    pid_t m_session = -1;
    std::string m_window;
};

TEST_F(WindowRecording, APersonsInstallationReplaysHeadlessToTheSameMachine) {
    const fs::path played = m_folder.path() / "played";
    const fs::path replayed = m_folder.path() / "replayed";
    const fs::path recording = m_folder.path() / "recording.txt";
    ASSERT_EQ(launcher::create_machine(played.string()).status, launcher::MachineStatus::Created);
    ASSERT_EQ(launcher::create_machine(replayed.string()).status, launcher::MachineStatus::Created);
    ASSERT_NO_FATAL_FAILURE(start_session(played, recording));

    // Where the pages' buttons, list and field stand on the 640 x 480 screen.
    ASSERT_NO_FATAL_FAILURE(wait_for_trace("dialog 100 "));
    click(181, 355); // English
    ASSERT_NO_FATAL_FAILURE(wait_for_step(recording, "click \"English\""));
    ASSERT_NO_FATAL_FAILURE(wait_for_trace("dialog 160 "));
    click(151, 389); // the read-me's Continue
    ASSERT_NO_FATAL_FAILURE(wait_for_step(recording, "click \"Continue\""));
    ASSERT_NO_FATAL_FAILURE(wait_for_trace("dialog 170 "));
    click(240, 235); // España in the country list
    ASSERT_NO_FATAL_FAILURE(wait_for_step(recording, "select 580 \"España\""));
    click(259, 382); // OK
    ASSERT_NO_FATAL_FAILURE(wait_for_step(recording, "click \"OK\""));
    ASSERT_NO_FATAL_FAILURE(wait_for_trace("dialog 120 "));
    click(151, 389); // Accept
    ASSERT_NO_FATAL_FAILURE(wait_for_step(recording, "click \"Accept\""));
    ASSERT_NO_FATAL_FAILURE(wait_for_trace("dialog 110 "));
    click(380, 160); // the user name
    // Letters of the X server's own keyboard map: xdotool types others by remapping a key for a
    // moment, which a client may read before the change reaches it.
    xdotool("type --delay 20 'Ann Smith'");
    xdotool("key --delay 20 Left Left BackSpace m");
    click(259, 335); // Continue, and the copy
    ASSERT_NO_FATAL_FAILURE(wait_for_step(recording, "fill 301 \"Ann Smmth\""));
    for (int tries = 0; tries < 200 && !fs::exists(played / "C" / "WINDOWS" / "QLX4.INI"); ++tries)
        std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(1s);
    xdotool("key Return"); // the copy's end
    ASSERT_NO_FATAL_FAILURE(wait_for_step(recording, "key Enter"));
    xdotool("key Escape"); // no document reader
    ASSERT_NO_FATAL_FAILURE(wait_for_step(recording, "key Escape"));
    xdotool("key alt+F4"); // Program Manager asks whether to end Windows
    ASSERT_NO_FATAL_FAILURE(wait_for_step(recording, "key Alt+F4"));
    xdotool("key Return");
    const int status = wait_for_end();
    ASSERT_EQ(status, 0) << read_host_file(m_folder.path() / "session.err");
    const std::string recorded = read_host_file(recording);
    EXPECT_TRUE(recorded.ends_with("expect ended 0\n")) << recorded;

    std::vector<std::string> args = {"quillex",   "run",      "install",  "--machine", replayed,
                                     "--display", "headless", "--script", recording};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    std::FILE* err = std::tmpfile();
    const int replay_status =
        launcher::launcher_main(static_cast<int>(argv.size()), argv.data(), err, err);
    const std::string said = apptest::read_and_close(err);
    EXPECT_EQ(replay_status, status) << said << "\n" << recorded;
    EXPECT_EQ(drive_files(replayed), drive_files(played)) << said << "\n" << recorded;
    EXPECT_NE(read_host_file(played / "C" / "WINDOWS" / "QLX4.INI").find("Ann Smmth"),
              std::string::npos);
}

} // namespace
