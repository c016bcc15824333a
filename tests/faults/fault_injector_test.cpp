// The [faults] section of machine.ini: what it accepts, and how the file system fails.
#include "dos/fat/formatter.h"
#include "dos/fault_injector.h"
#include "dos/host_access.h"
#include "support/machine_fixture.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using dos::DosError;

// Boots a machine whose machine.ini holds one test's [faults] lines, then calls its file system
// directly. A later boot ends the earlier file system, so a reference from boot_with is good only
// until the next boot or shut_down.
class FaultInjectorTest : public test_support::BareMachineFixture {
  protected:
    dos::FileSystem& boot_with(const std::string& faults) {
        return boot("A=floppy 1457664\nC=fixed\nD=cdrom\n[faults]\n" + faults);
    }
    // Counts as a call of the open service, so it takes up a number in the crash tests below.
    int create(dos::FileSystem& fs, const char* path, DosError* error) {
        return fs.open(path, {dos::Access::Write, dos::Creation::CreateOrTruncate}, error);
    }
};

TEST_F(FaultInjectorTest, SectionLinesAreReadOrRefused) {
    // A line names a service, then the calls that fail (a number, a number with a dash for that
    // call onwards, or a path pattern), then an optional DOS error number. Calls count from 1,
    // which is why 0 is refused for crash and crash_write.
    struct Case {
        const char* line;
        bool accepted;
    } cases[] = {
        {"open=3", true},          {"open=3 5", true},
        {"write=2- 39", true},     {"mkdir=C:\\QLX4\\* 3", true},
        {"diskfree=1 21", true},   {"crash=17", true},
        {"crash_write=3", true},   {"crash_write=0", false},
        {"log=faults.log", true},  {"log_calls=yes", true},
        {"format=1", false},       // no such service
        {"open=3 0", false},       // an error of 0 is no failure
        {"open=3 x", false},       // the error is a number
        {"open=x- 5", false},      // onwards needs a call number
        {"crash=0", false},        // there is no call 0
        {"log=../outside", false}, // the log stays in the machine folder
        {"log=/tmp/x", false},
    };
    for (const Case& c : cases) {
        // The temporary stream truncates the file and closes at the end of the statement, so each
        // round loads one whole line alone.
        std::ofstream(host("machine.ini")) << "[faults]\n" << c.line << "\n";
        std::string error;
        EXPECT_EQ(base::load_machine_config(host("").string(), &error).has_value(), c.accepted)
            << c.line << ": " << error;
    }
}

TEST_F(FaultInjectorTest, NthCallOnwardsAndPathPatterns) {
    put("C/ONE.TXT", "1");
    put("C/TWO.DAT", "2");
    // Each service keeps its own count: open=2 fails the second open, stat=3- the third stat and
    // those after it. Error 5 is access denied and 19 write protected; the stat line names no
    // error, so only the failure is checked there.
    dos::FileSystem& fs = boot_with("open=2 5\nstat=3-\nmkdir=c:\\qlx4\\p* 19\n");
    DosError error{};
    int first = fs.open("C:\\ONE.TXT", {}, &error);
    // DOS gives handles 0 to 4 to the standard devices, so a file's handle is 5 or more.
    EXPECT_GE(first, 5);
    EXPECT_EQ(fs.open("C:\\ONE.TXT", {}, &error), -1) << "the second open";
    EXPECT_EQ(error, DosError::AccessDenied);
    int third = fs.open("C:\\TWO.DAT", {}, &error);
    EXPECT_GE(third, 5) << "only the second open fails";
    fs.close(first);
    fs.close(third);

    EXPECT_TRUE(fs.stat("C:\\ONE.TXT", &error));
    EXPECT_TRUE(fs.stat("C:\\ONE.TXT", &error));
    EXPECT_FALSE(fs.stat("C:\\ONE.TXT", &error)) << "the third stat";
    EXPECT_FALSE(fs.stat("C:\\ONE.TXT", &error)) << "and every one after it";

    EXPECT_EQ(fs.make_directory("C:\\QLX4"), DosError::None);
    EXPECT_EQ(fs.make_directory("C:\\QLX4\\PEND"), DosError::WriteProtected) << "pattern, any case";
    EXPECT_EQ(fs.make_directory("C:\\QLX4\\DATA"), DosError::None);
}

TEST_F(FaultInjectorTest, APatternWithACountTakesOnlyItsOwnCalls) {
    put("C/A.TXT", "a");
    put("C/B.TXT", "b");
    // The count after the colon runs over matching opens alone. The calls go A, B, A, B, B: if
    // every open counted, call 2 would fail the first B.TXT inside the loop; as it is, the fourth
    // open fails, the second of B.TXT.
    dos::FileSystem& fs = boot_with("open=*B.TXT:2\n");
    DosError error{};
    for (const char* path : {"C:\\A.TXT", "C:\\B.TXT", "C:\\A.TXT"}) {
        int handle = fs.open(path, {}, &error);
        EXPECT_GE(handle, 5) << path;
        fs.close(handle);
    }
    EXPECT_EQ(fs.open("C:\\B.TXT", {}, &error), -1) << "the second open of B.TXT";
    int again = fs.open("C:\\B.TXT", {}, &error);
    EXPECT_GE(again, 5) << "the third";
    fs.close(again);
}

TEST_F(FaultInjectorTest, AFailingWriteIsShort) {
    dos::FileSystem& fs = boot_with("write=C:\\OUT.BIN 39\n");
    DosError error{};
    int handle = create(fs, "C:\\OUT.BIN", &error);
    ASSERT_GE(handle, 5);
    // A failing write puts down half of what was asked, 5 of 10 bytes, and reports both the count
    // and error 39, disk full. A caller that looks only for -1 would miss it.
    EXPECT_EQ(fs.write(handle, "0123456789", 10, &error), 5);
    EXPECT_EQ(error, DosError::DiskFull);
    fs.close(handle);
    EXPECT_EQ(get("C/OUT.BIN"), "01234");
}

TEST_F(FaultInjectorTest, TheLogNamesFaultsAndTheHandlesLeftOpen) {
    put("C/KEEP.TXT", "k");
    {
        dos::FileSystem& fs = boot_with("delete=C:\\KEEP.TXT 5\nlog=faults.log\n");
        EXPECT_EQ(fs.remove_file("C:\\KEEP.TXT"), DosError::AccessDenied);
        DosError error{};
        // The rule covers delete alone, so the open succeeds. The handle stays open for the log to
        // name.
        EXPECT_GE(fs.open("C:\\KEEP.TXT", {}, &error), 5);
        boot_with("log=second.log\n"); // ends the first file system, one handle still open
    }
    // The line of open handles is due when the first file system ends, so the log is read after
    // the second boot, which writes to another name.
    const std::string log = get("faults.log");
    EXPECT_NE(log.find("fault delete \"C:\\KEEP.TXT\" call 1 -> 5\n"), std::string::npos) << log;
    EXPECT_NE(log.find("open handles: 5 \"C:\\KEEP.TXT\"\n"), std::string::npos) << log;
    EXPECT_TRUE(host_exists("C/KEEP.TXT"));
}

// The log is the machine folder's own file: a link planted at its name or at a folder on its
// way never takes the writing out of the machine folder, and the faults still fire.
TEST_F(FaultInjectorTest, TheLogFollowsNoLinkOutOfTheMachineFolder) {
    struct Case {
        const char* what;
        const char* log;    // as machine.ini names it
        const char* link;   // below the machine folder
        const char* target; // below the outside folder
        bool written;       // the log is made in its place (else there is none)
    };
    const Case cases[] = {
        {"the log is a link", "faults.log", "faults.log", "kept/faults.log", true},
        {"the log in a folder is a link", "logs/faults.log", "logs/faults.log", "kept/faults.log",
         true},
        {"its folder is a link", "logs/faults.log", "logs", "kept", false},
        {"a folder further up is a link", "logs/run/faults.log", "logs", "kept", false},
    };
    std::vector<dos::Confinement> ways = {dos::Confinement::ComponentWalk};
    if (dos::HostAccess::kernel_has_openat2())
        ways.push_back(dos::Confinement::Openat2);
    put("C/KEEP.TXT", "k");
    for (dos::Confinement way : ways)
        for (const Case& c : cases) {
            // remove_all takes away a link itself and does not follow it, so a link left by the
            // last round goes without touching its target.
            std::filesystem::remove_all(host("faults.log"));
            std::filesystem::remove_all(host("logs"));
            std::filesystem::remove_all(outside());
            std::filesystem::create_directories(outside("kept/run"));
            std::ofstream(outside("kept/faults.log")) << "outside\n";
            std::filesystem::create_directories(host(c.link).parent_path());
            std::filesystem::create_symlink(outside(c.target), host(c.link));
            dos::FileSystemOptions options;
            options.confinement = way;
            dos::FileSystem& fs = boot(std::string("C=fixed\n[faults]\ndelete=C:\\KEEP.TXT 5\n") +
                                           "log=" + c.log + "\n",
                                       "6.22", options);
            EXPECT_EQ(fs.remove_file("C:\\KEEP.TXT"), DosError::AccessDenied) << c.what;
            shut_down();
            EXPECT_EQ(test_support::read_host_file(outside("kept/faults.log")), "outside\n")
                << c.what;
            // In the last case the log's path runs through the link to kept/run/faults.log, which
            // would show here; the other three lead to kept/faults.log, whose text is checked
            // above.
            EXPECT_TRUE(std::filesystem::is_empty(outside("kept/run"))) << c.what;
            if (c.written) {
                EXPECT_FALSE(std::filesystem::is_symlink(host(c.log))) << c.what;
                EXPECT_NE(get(c.log).find("fault delete \"C:\\KEEP.TXT\""), std::string::npos)
                    << c.what;
            }
        }
}

TEST_F(FaultInjectorTest, ACrashInAWriteTearsOnlyWhatIsNotYetInPlace) {
    put("C/OLD.BIN", "old contents");
    folder("C/QLX4");
    // Unlike open=4, crash=4 counts opens and writes together, here two of each.
    dos::FileSystem& fs = boot_with("crash=4\n");
    // Output still in the stdio buffers would be copied into the child and could come out twice.
    std::fflush(nullptr);
    pid_t child = ::fork();
    // The crash ends the whole process, so it happens in a child. Should it not come, _exit keeps
    // the child from running on into the parent's part of the test.
    if (child == 0) {
        DosError error{};
        int old_file = create(fs, "C:\\OLD.BIN", &error);       // call 1: emptied
        fs.write(old_file, "new", 3, &error);                   // call 2
        int new_file = create(fs, "C:\\QLX4\\NEW.BIN", &error); // call 3: made
        fs.write(new_file, "abcdefgh", 8, &error);              // call 4: the crash
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), dos::crash_exit_status);
    // Neither file was closed, so neither name has changed: the emptying and the writes went to
    // contents not yet in place.
    EXPECT_EQ(get("C/OLD.BIN"), "old contents");
    EXPECT_FALSE(std::filesystem::exists(host("C/QLX4/NEW.BIN")));
    // What was written is gone with the process, or, where the host cannot make files without
    // a name, left under one that no DOS path reaches.
    const std::set<std::string> written = {"new", "abcd"};
    for (const char* where : {"C", "C/QLX4"})
        for (const auto& entry : std::filesystem::directory_iterator(host(where))) {
            const std::string name = entry.path().filename().string();
            if (name == "OLD.BIN" || name == "QLX4")
                continue;
            // A colon cannot be part of a DOS file name, which is what keeps such a leftover out
            // of reach.
            EXPECT_NE(name.find(':'), std::string::npos) << name;
            // The text new is the whole of call 2; abcd is the crashing write's half, 4 of 8
            // bytes.
            EXPECT_TRUE(written.count(get(std::string(where) + "/" + name))) << name;
        }
}

TEST_F(FaultInjectorTest, ACrashInAReplaceLeavesTheOldFile) {
    put("C/QLX4.INI", "[old]\r\nkey=1\r\n");
    dos::FileSystem& fs = boot_with("crash=1\n");
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        fs.replace_file("C:\\QLX4.INI", "[new]\r\nkey=2\r\n");
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), dos::crash_exit_status);
    EXPECT_EQ(get("C/QLX4.INI"), "[old]\r\nkey=1\r\n");
}

// crash_write=N cuts a session inside a DOS call, at the Nth write to a disk image. Wherever
// it falls, the next session finds each file old or new and, once its mount has freed what
// the cut left lost, as much free space as before the work or after it.
TEST_F(FaultInjectorTest, ACrashAtAnyImageWriteLeavesEachFileOldOrNewAndNoSpaceLost) {
    const std::string drives = "A=floppy image A.IMG\nC=fixed\nD=cdrom\n";
    {
        const int fd = ::open(host("A.IMG").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0);
        std::string reason;
        ASSERT_TRUE(dos::fat::format_image(fd, {1474560, dos::fat::Medium::Floppy, "", 1}, &reason))
            << reason;
        ::close(fd);
    }
    // The texts take 2, 4 and 10 sectors of 512 bytes, so each has a cluster chain that a cut
    // could leave half written.
    const std::string old_ini(700, 'o'), new_ini(1900, 'n'), order(5000, 'd');
    ASSERT_EQ(boot(drives).replace_file("A:\\QLX4.INI", old_ini), 0);
    shut_down();
    const std::string clean = get("A.IMG");
    // The work a crash cuts: a file replaced, a folder made, a new file written by handle.
    auto work = [&](dos::FileSystem& fs) {
        DosError error{};
        EXPECT_EQ(fs.replace_file("A:\\QLX4.INI", new_ini), 0);
        EXPECT_EQ(fs.make_directory("A:\\QLX4"), DosError::None);
        int handle = create(fs, "A:\\QLX4\\ORDER1.DAT", &error);
        fs.write(handle, order.data(), 2000, &error);
        fs.write(handle, order.data() + 2000, order.size() - 2000, &error);
        fs.close(handle);
    };
    // A run without a crash comes first, to learn how many image writes the work makes. The rounds
    // below repeat the work from the same image, once for each of those writes.
    work(boot(drives + "[faults]\nlog=faults.log\n"));
    shut_down();
    const std::string log = get("faults.log");
    const size_t at = log.find("image writes ");
    ASSERT_NE(at, std::string::npos) << log;
    const int writes = std::stoi(log.substr(at + 13));
    ASSERT_GT(writes, 3) << log;

    for (int n = 1; n <= writes; ++n) {
        put("A.IMG", clean);
        std::fflush(nullptr);
        pid_t child = ::fork();
        if (child == 0) {
            work(boot(drives + "[faults]\ncrash_write=" + std::to_string(n) + "\n"));
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << n;
        EXPECT_EQ(WEXITSTATUS(status), dos::crash_exit_status) << "write " << n;
        // This boot mounts the cut image without faults, and that mount frees lost clusters before
        // anything is measured.
        dos::FileSystem& next = boot(drives);
        const std::string ini = next.read_file("A:\\QLX4.INI", nullptr).value_or("");
        EXPECT_TRUE(ini == old_ini || ini == new_ini) << "write " << n;
        DosError error{};
        const bool folder = next.stat("A:\\QLX4", &error).has_value();
        const bool ordered = next.stat("A:\\QLX4\\ORDER1.DAT", &error).has_value();
        // The new file may be absent, but not short: 2000 of its 5000 bytes, the first write
        // alone, would fail here.
        if (ordered) {
            EXPECT_EQ(next.read_file("A:\\QLX4\\ORDER1.DAT", nullptr), order) << "write " << n;
        }
        // A cluster is a sector on this floppy: what the files hold is all that is taken.
        const unsigned taken = (unsigned(ini.size()) + 511) / 512 + (folder ? 1 : 0) +
                               (ordered ? (unsigned(order.size()) + 511) / 512 : 0);
        dos::DiskFreeInfo space;
        ASSERT_EQ(next.disk_free(1, &space), DosError::None);
        // The floppy has 2880 sectors; 1 boot, 18 FAT and 14 root directory sectors leave 2847
        // clusters. With all the work done, 4 + 1 + 10 are taken and 2832 free; with none, 2 are
        // taken and 2845 free.
        EXPECT_EQ(space.avail_clusters, 2847 - taken) << "write " << n;
    }
}

TEST(FaultPattern, MatchesLikeDos) {
    // The pattern must cover the whole path. A star takes any run of characters, backslashes and
    // none at all included, and a question mark takes exactly one: in the last case the stars take
    // X and XX.
    struct Case {
        const char* pattern;
        const char* path;
        bool matches;
    } cases[] = {
        {"D:\\cdr0m.des", "D:\\CDR0M.DES", true},
        {"*QLX4.INI", "C:\\WINDOWS\\QLX4.INI", true},
        {"C:\\QLX4\\*", "C:\\QLX4\\PEND", true},
        {"C:\\QLX4\\*", "C:\\QLX4", false},
        {"A:\\?.DAT", "A:\\X.DAT", true},
        {"A:\\?.DAT", "A:\\XY.DAT", false},
        {"*", "", true},
        {"C:\\A*B*C", "C:\\AXBXXC", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos::fault_pattern_matches(c.pattern, c.path), c.matches)
            << c.pattern << " on " << c.path;
}

} // namespace
