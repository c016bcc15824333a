// One session per machine: a real quillex process holds the machine, paused in a screenshot
// step that writes into a FIFO nobody reads yet, while the test runs others against it.
#include "app/machine_folder.h"
#include "captured_output.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using apptest::read_file;

// A bound on waiting for a child that has gone wrong, so that the test fails, not hangs.
constexpr int give_up_ms = 120000;

struct Finished {
    int status = -1; // exit status, -1 for a signal
    std::string err;
};

class SessionLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(m_root / "shots");
        ASSERT_EQ(launcher::create_machine(machine()).status, launcher::MachineStatus::Created);
        std::ofstream(m_root / "hold.txt") << "screenshot ready\nscreenshot hold\n"
                                              "expect window \"Standard Controls\"\nclose\n"
                                              "expect ended 0\n";
        std::ofstream(m_root / "quick.txt") << "close\nexpect ended 0\n";
    }
    void TearDown() override {
        if (m_holder > 0) {
            ::kill(m_holder, SIGKILL);
            ::waitpid(m_holder, nullptr, 0);
        }
    }

    std::string machine() const { return (m_root / "m").string(); }
    std::string at(const char* name) const { return (m_root / name).string(); }

    // Starts quillex with args, its output into files named after tag; the child's id.
    pid_t spawn(const std::vector<std::string>& args, const std::string& tag) {
        std::vector<std::string> all = {QUILLEX_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& arg : all)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = at((tag + ".out").c_str()), err = at((tag + ".err").c_str());
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addchdir_np(&actions, m_root.c_str());
        pid_t pid = -1;
        const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(failed, 0) << "cannot start " << argv[0];
        return failed == 0 ? pid : -1;
    }

    Finished wait_for(pid_t pid, const std::string& tag) {
        int status = 0;
        // 0 and -1 would mean any child, or with kill() every process that may be signalled.
        if (pid <= 0) {
            ADD_FAILURE() << tag << " was never started, or has already been waited for";
            return {-1, read_file(m_root / (tag + ".err"))};
        }
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(m_root / (tag + ".err"))};
    }

    // quillex run controls on the machine folder spelt as given, playing quick.txt.
    Finished run_controls(const std::string& folder, const std::string& trace) {
        return wait_for(spawn({"run", "controls", "--machine", folder, "--display", "headless",
                               "--script", "quick.txt", "--trace", trace},
                              "run"),
                        "run");
    }

    // Reads the FIFO shots/NAME.png to its end, as the holder writes it; false when the holder
    // ended without writing it.
    bool drain(const char* name) {
        const fs::path fifo = m_root / "shots" / (std::string(name) + ".png");
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        bool done = false;
        char buffer[65536];
        for (int waited = 0; !done && waited < give_up_ms; waited += 100) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                // Until a writer has come, poll reports nothing; after it has gone, read ends.
                for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
                }
                done = (p.revents & POLLHUP) != 0;
                continue;
            }
            if (::waitpid(m_holder, nullptr, WNOHANG) == m_holder) {
                m_holder = -1;
                break;
            }
        }
        ::close(fd);
        return done;
    }

    // A session of the controls sample on the machine, paused once it holds the machine.
    void start_holder() {
        for (const char* name : {"ready", "hold"})
            ASSERT_EQ(::mkfifo((m_root / "shots" / (std::string(name) + ".png")).c_str(), 0600), 0);
        m_holder = spawn({"run", "controls", "--machine", machine(), "--display", "headless",
                          "--script", "hold.txt", "--screenshots", "shots"},
                         "holder");
        ASSERT_TRUE(drain("ready")) << read_file(m_root / "holder.err");
    }

    test_support::TestFolder m_folder{"lock"};
    const fs::path m_root = m_folder.path();
    pid_t m_holder = -1;
};

TEST_F(SessionLockTest, ASecondSessionOnTheSameMachineRefusesByAnySpellingOfItsFolder) {
    ASSERT_NO_FATAL_FAILURE(start_holder());
    fs::create_directory_symlink(m_root / "m", m_root / "link");
    const std::string in_use =
        "is in use by another session (process " + std::to_string(m_holder) + ")";
    for (const std::string& folder : {machine(), std::string("m"), machine() + "/",
                                      std::string("./m/../m"), std::string("link")}) {
        Finished second = run_controls(folder, "second.trace");
        EXPECT_EQ(second.status, 4) << folder << "\n" << second.err;
        EXPECT_NE(second.err.find("the machine in " + folder + " " + in_use), std::string::npos)
            << second.err;
        EXPECT_FALSE(fs::exists(m_root / "second.trace"))
            << folder << ": refused before it touched anything";
    }

    // Program Manager's groups are read, not locked, while the session runs.
    EXPECT_EQ(wait_for(spawn({"groups", "--machine", machine()}, "groups"), "groups").status, 0);

    ASSERT_TRUE(drain("hold"));
    Finished holder = wait_for(m_holder, "holder");
    m_holder = -1;
    EXPECT_EQ(holder.status, 0) << holder.err;
    Finished after = run_controls(machine(), "after.trace");
    EXPECT_EQ(after.status, 0) << "the holder has ended, and its lock with it\n" << after.err;
}

TEST_F(SessionLockTest, AKilledHolderLeavesNoStaleLock) {
    ASSERT_NO_FATAL_FAILURE(start_holder());
    ASSERT_GT(m_holder, 0) << "the holder ended before it was killed";
    ASSERT_EQ(::kill(m_holder, SIGKILL), 0);
    EXPECT_EQ(wait_for(m_holder, "holder").status, -1);
    m_holder = -1;
    Finished after = run_controls(machine(), "after.trace");
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_TRUE(fs::exists(m_root / "m" / ".session.lock")) << "the lock file is never deleted";
}

// Another process that holds the lock of a folder about to become a machine, and wrote no id
// into it: every command that would write there refuses, the message without a number, and
// the folder keeps nothing but the lock file.
TEST_F(SessionLockTest, ALockHeldWithoutAnIdRefusesEveryCommandThatWouldWrite) {
    const fs::path fresh = m_root / "fresh";
    fs::create_directories(fresh);
    const fs::path lock_file = fresh / ".session.lock";
    std::ofstream(lock_file).close();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    m_holder = ::fork();
    ASSERT_GE(m_holder, 0);
    if (m_holder == 0) {
        const int fd = ::open(lock_file.c_str(), O_RDONLY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            ::_exit(1);
        (void)!::write(ready[1], "x", 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the holder could not take the lock";
    ::close(ready[0]);

    const std::vector<std::vector<std::string>> commands = {
        {"run", "controls", "--machine", "fresh", "--display", "headless", "--script", "quick.txt"},
        {"machine", "create", "fresh"},
        {"demo", "fresh"},
    };
    for (const auto& command : commands) {
        Finished refused = wait_for(spawn(command, "refused"), "refused");
        EXPECT_EQ(refused.status, 4) << command[0] << "\n" << refused.err;
        EXPECT_NE(refused.err.find("the machine in fresh is in use by another session; "),
                  std::string::npos)
            << refused.err;
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(fresh))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{".session.lock"}) << command[0];
    }

    if (m_holder > 0) {
        ::kill(m_holder, SIGKILL);
        ::waitpid(m_holder, nullptr, 0);
    }
    m_holder = -1;
    Finished made = wait_for(spawn({"machine", "create", "fresh"}, "made"), "made");
    EXPECT_EQ(made.status, 0) << "a folder with only the lock file counts as empty\n" << made.err;
}

TEST_F(SessionLockTest, APlantedLinkIsNeverFollowed) {
    const fs::path target = m_root / "elsewhere";
    fs::remove(m_root / "m" / ".session.lock");
    fs::create_symlink(target, m_root / "m" / ".session.lock");
    Finished run = run_controls(machine(), "run.trace");
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_NE(run.err.find(".session.lock: it is a symbolic link"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(target));
}

} // namespace
