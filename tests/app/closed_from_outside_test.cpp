// A real quillex process closed from outside by a signal: in the middle of the installer's
// copy (held in a screenshot step that writes into a FIFO), and waiting for a page of the
// browser front-end that it handed to xdg-open. Either way it ends with status 5, the machine
// free again and consistent, and nothing of its own left in the temporary folder.
#include "app/commands.h"
#include "app/machine_folder.h"
#include "captured_output.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using apptest::read_file;

// A bound on waiting for a child that has gone wrong, so that the test fails, not hangs.
constexpr auto give_up = std::chrono::seconds(120);

class ClosedFromOutsideTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(m_root / "shots");
        fs::create_directories(m_root / "runtime");
        fs::create_directories(m_root / "bin");
        ASSERT_EQ(launcher::create_machine(machine()).status, launcher::MachineStatus::Created);
    }
    void TearDown() override {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }

    std::string machine() const { return (m_root / "m").string(); }

    // Starts quillex with args and the extra environment, standard error into err.txt.
    void spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        std::vector<std::string> all = {QUILLEX_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& arg : all)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment = env;
        for (char** e = environ; *e; ++e)
            environment.emplace_back(*e); // the first of a name wins
        std::vector<char*> envp;
        for (auto& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string err = (m_root / "err.txt").string();
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addchdir_np(&actions, m_root.c_str());
        const int failed =
            posix_spawn(&m_child, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0)
            m_child = -1;
        ASSERT_EQ(failed, 0) << "cannot start " << argv[0];
    }

    // Until standard error holds text; false when the child ended or the bound passed first.
    bool wait_for_message(const std::string& text) {
        const auto until = std::chrono::steady_clock::now() + give_up;
        while (std::chrono::steady_clock::now() < until) {
            if (read_file(m_root / "err.txt").find(text) != std::string::npos)
                return true;
            if (reaped())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Reads the FIFO shots/NAME.png to its end once the child writes it; false when the child
    // ended without writing it.
    bool drain(const char* name) {
        const fs::path fifo = m_root / "shots" / (std::string(name) + ".png");
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        bool done = false;
        char buffer[65536];
        const auto until = std::chrono::steady_clock::now() + give_up;
        while (!done && std::chrono::steady_clock::now() < until) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
                }
                done = (p.revents & POLLHUP) != 0;
                continue;
            }
            if (reaped())
                break;
        }
        ::close(fd);
        return done;
    }

    // Whether the child has ended, its status kept for finish().
    bool reaped() {
        if (m_child <= 0 || ::waitpid(m_child, &m_status, WNOHANG) != m_child)
            return false;
        m_child = -1;
        return true;
    }

    // The signal, to the child alone: never to a pid of 0 or below, which mean many.
    bool send(int signal) { return m_child > 0 && ::kill(m_child, signal) == 0; }

    // The exit status (-1 for a death by signal).
    int finish() {
        while (m_child > 0 && ::waitpid(m_child, &m_status, 0) < 0 && errno == EINTR) {
        }
        m_child = -1;
        return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
    }

    // Files below dir whose names no session leaves when it ends properly.
    static std::vector<std::string> strays(const fs::path& dir) {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.path().filename().string().find(":replace-") != std::string::npos)
                found.push_back(entry.path().string());
        return found;
    }

    test_support::TestFolder m_folder{"closed"};
    const fs::path m_root = m_folder.path();
    pid_t m_child = -1;
    int m_status = 0;
};

TEST_F(ClosedFromOutsideTest, ASignalInTheMiddleOfTheCopyUnwindsTheInstaller) {
    std::ofstream(m_root / "copy.txt") << "expect dialog 100\nclick \"English\"\n"
                                          "expect dialog 160\nclick \"Continue\"\n"
                                          "expect dialog 170\nselect 580 \"U.S.A.\"\nclick OK\n"
                                          "expect dialog 120\nclick \"Accept\"\n"
                                          "expect dialog 110\nfill 301 \"Ann Smith\"\n"
                                          "click \"Continue\"\n"
                                          "busy expect window \"Quillex Installation - Please "
                                          "wait...\"\n"
                                          "busy screenshot ready\nbusy screenshot hold\n"
                                          "expect dialog 180\n";
    for (int signal : {SIGTERM, SIGINT}) {
        const std::string name = strsignal(signal);
        {
            // Its lock goes at the end of this block, before the session takes it.
            const launcher::MachineResult fresh = launcher::reset_machine(machine());
            ASSERT_NE(fresh.status, launcher::MachineStatus::InUse) << fresh.error;
            ASSERT_NE(fresh.status, launcher::MachineStatus::Failed) << fresh.error;
        }
        for (const char* shot : {"ready", "hold"}) {
            fs::remove(m_root / "shots" / (std::string(shot) + ".png"));
            ASSERT_EQ(::mkfifo((m_root / "shots" / (std::string(shot) + ".png")).c_str(), 0600), 0);
        }
        spawn({"run", "--machine", "m", "--display", "headless", "--script", "copy.txt",
               "--screenshots", "shots", "--trace", "trace.txt"});
        ASSERT_TRUE(drain("ready")) << name << "\n" << read_file(m_root / "err.txt");
        ASSERT_TRUE(send(signal));
        drain("hold"); // it may have seen the signal before this step, and not write it
        const int status = finish();
        const std::string err = read_file(m_root / "err.txt");
        EXPECT_EQ(status, launcher::exit_closed) << name << "\n" << err;
        EXPECT_NE(err.find("the session was closed from outside by"), std::string::npos) << err;
        EXPECT_EQ(strays(m_root / "m"), std::vector<std::string>{}) << name;
        EXPECT_EQ(read_file(m_root / "trace.txt").find("end \"D:\\\\INSTALL.EXE\""),
                  std::string::npos)
            << name << ": the installer was cut off";
        EXPECT_TRUE(launcher::SessionLock::take(machine()).lock) << name << ": the lock is free";
    }
}

// With no display server the page goes to the desktop's browser through a private page in
// the temporary folder (XDG_RUNTIME_DIR); that page goes with the session.
TEST_F(ClosedFromOutsideTest, ASignalWhileThePageWaitsLeavesNoPageBehind) {
    const fs::path opener = m_root / "bin" / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" > " << (m_root / "opened.txt").string()
                          << "\n";
    fs::permissions(opener, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const std::string name = strsignal(signal);
        fs::remove(m_root / "opened.txt");
        spawn({"run", "controls", "--machine", "m", "--display", "auto"},
              {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=" + (m_root / "runtime").string(),
               "PATH=" + (m_root / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")});
        ASSERT_TRUE(wait_for_message("the session is at http://127.0.0.1:"))
            << read_file(m_root / "err.txt");
        // xdg-open has been handed the page once it has written what it was given.
        for (auto until = std::chrono::steady_clock::now() + give_up;
             read_file(m_root / "opened.txt").empty() && std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_NE(read_file(m_root / "opened.txt").find("/session.html"), std::string::npos);
        ASSERT_TRUE(send(signal));
        const int status = finish();
        const std::string err = read_file(m_root / "err.txt");
        EXPECT_EQ(status, launcher::exit_closed) << name << "\n" << err;
        EXPECT_TRUE(fs::is_empty(m_root / "runtime")) << name << ": the page and its folder went";
        EXPECT_EQ(strays(m_root / "m"), std::vector<std::string>{}) << name;
        EXPECT_TRUE(launcher::SessionLock::take(machine()).lock) << name << ": the lock is free";
    }
}

} // namespace
