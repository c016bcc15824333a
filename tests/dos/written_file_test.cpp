// A file made or emptied for writing is written beside its place and put there at close, so
// that a crash never leaves it torn; to the program it behaves as a file written in place.
#include "support/machine_fixture.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using dos::Access;
using dos::Creation;
using dos::DosError;
using test_support::BareMachineFixture;

// A host folder made immutable for as long as this lives: it takes no new names, while its
// files can still be written.
class ImmutableFolder {
  public:
    explicit ImmutableFolder(const std::filesystem::path& folder)
        : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY)) {
        int flags = 0;
        if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            m_set = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    ~ImmutableFolder() {
        int flags = 0;
        if (m_set && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
        }
        if (m_fd >= 0)
            ::close(m_fd);
    }
    explicit operator bool() const { return m_set; }

  private:
    int m_fd;
    bool m_set = false;
};

class WrittenFiles : public BareMachineFixture {
  protected:
    int create(const char* path) {
        DosError error{};
        int handle = m_files->open(path, {Access::Write, Creation::CreateOrTruncate}, &error);
        EXPECT_GE(handle, 5) << path;
        return handle;
    }
    void write(int handle, const std::string& bytes) {
        DosError error{};
        EXPECT_EQ(m_files->write(handle, bytes.data(), bytes.size(), &error),
                  static_cast<int64_t>(bytes.size()));
    }
    std::string read_back(const char* path) {
        int dos_error = 0;
        return m_files->read_file(path, &dos_error).value_or("<" + std::to_string(dos_error) + ">");
    }
    // The host names of C's root folder other than the test's own files.
    std::vector<std::string> strays() { return listing("C"); }

    dos::FileSystem* m_files = nullptr;
};

TEST_F(WrittenFiles, TheOldContentsStayUntilClose) {
    put("C/QLX4.INI", "[old]\r\n");
    m_files = &boot();
    int handle = create("C:\\QLX4.INI");
    write(handle, "[new]\r\n");
    EXPECT_EQ(get("C/QLX4.INI"), "[old]\r\n");
    EXPECT_EQ(m_files->close(handle), DosError::None);
    EXPECT_EQ(get("C/QLX4.INI"), "[new]\r\n");
    EXPECT_EQ(strays(), std::vector<std::string>{"QLX4.INI"}) << "no temporary is left";

    int made = create("C:\\NEW.DAT");
    write(made, "fresh");
    EXPECT_FALSE(host_exists("C/NEW.DAT"));
    m_files->close(made);
    EXPECT_EQ(get("C/NEW.DAT"), "fresh");
}

// Whatever else the program does in the file's folder sees what it has written so far, and
// later writes still reach the file.
TEST_F(WrittenFiles, OtherUsesOfTheFolderSeeTheWrittenFile) {
    put("C/DATA.BIN", "0123456789");
    m_files = &boot();
    int handle = create("C:\\DATA.BIN");
    write(handle, "ab");
    EXPECT_EQ(read_back("C:\\DATA.BIN"), "ab");
    write(handle, "cd");
    auto info = m_files->stat("C:\\DATA.BIN", nullptr);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->size, 4u);
    m_files->close(handle);
    EXPECT_EQ(get("C/DATA.BIN"), "abcd");

    int made = create("C:\\MADE.BIN");
    write(made, "x");
    dos::EntryInfo found{};
    uint32_t search = 0;
    EXPECT_EQ(m_files->find_first("C:\\MADE.*", 0, &found, &search), DosError::None);
    EXPECT_EQ(found.size, 1u);
    m_files->close(made);
}

// Deleting the open file, or making it again through a second handle, is not undone by the
// first handle's close.
TEST_F(WrittenFiles, ADeleteOrASecondCreateWhileOpenHolds) {
    put("C/GONE.TXT", "old");
    m_files = &boot();
    int handle = create("C:\\GONE.TXT");
    write(handle, "new");
    EXPECT_EQ(m_files->remove_file("C:\\GONE.TXT"), DosError::None);
    m_files->close(handle);
    EXPECT_FALSE(host_exists("C/GONE.TXT"));

    int first = create("C:\\TWICE.TXT");
    write(first, "first");
    int second = create("C:\\TWICE.TXT");
    write(second, "second");
    m_files->close(second);
    m_files->close(first);
    EXPECT_EQ(get("C/TWICE.TXT"), "second");
    EXPECT_EQ(strays(), std::vector<std::string>{"TWICE.TXT"});
}

// Two drive letters that map one host folder are one disk: what is being written through one
// letter is there through the other, and giving it up through the first brings the old back.
TEST_F(WrittenFiles, AnotherLetterOnTheSameFolderSeesTheWrittenFile) {
    put("C/DATA.BIN", "old");
    std::filesystem::create_directory_symlink(host("C"), host("E"));
    m_files = &boot("C=fixed\nE=fixed\n");
    int handle = create("C:\\DATA.BIN");
    write(handle, "new");
    EXPECT_EQ(read_back("E:\\DATA.BIN"), "new");
    write(handle, "er");
    EXPECT_EQ(read_back("E:\\DATA.BIN"), "newer");
    EXPECT_EQ(m_files->discard(handle), DosError::None);
    EXPECT_EQ(read_back("E:\\DATA.BIN"), "old");
    EXPECT_EQ(strays(), std::vector<std::string>{"DATA.BIN"});
}

TEST_F(WrittenFiles, AFolderWithAFileBeingWrittenIsNotEmpty) {
    folder("C/DIR");
    m_files = &boot();
    int handle = create("C:\\DIR\\OPEN.TXT");
    write(handle, "kept");
    EXPECT_EQ(m_files->remove_directory("C:\\DIR"), DosError::AccessDenied);
    m_files->close(handle);
    EXPECT_EQ(get("C/DIR/OPEN.TXT"), "kept");
}

TEST_F(WrittenFiles, AFolderThatTakesNoNewNamesHasItsFilesWrittenInPlace) {
    put("C/LOCKED/DATA.TXT", "old");
    ImmutableFolder locked(host("C/LOCKED"));
    if (!locked)
        GTEST_SKIP() << "this host cannot make a folder immutable";
    m_files = &boot();
    int handle = create("C:\\LOCKED\\DATA.TXT");
    write(handle, "new");
    EXPECT_EQ(m_files->close(handle), DosError::None);
    EXPECT_EQ(get("C/LOCKED/DATA.TXT"), "new");
    DosError error{};
    EXPECT_EQ(
        m_files->open("C:\\LOCKED\\MORE.TXT", {Access::Write, Creation::CreateOrTruncate}, &error),
        -1);
    EXPECT_EQ(error, DosError::AccessDenied);
}

TEST_F(WrittenFiles, AnEmptiedFileKeepsItsAttributes) {
    put("C/SECRET.DAT", "old");
    m_files = &boot();
    ASSERT_EQ(m_files->set_attributes("C:\\SECRET.DAT", dos::attr::hidden), DosError::None);
    m_files->close(create("C:\\SECRET.DAT"));
    auto info = m_files->stat("C:\\SECRET.DAT", nullptr);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->size, 0u);
    EXPECT_EQ(info->attributes & dos::attr::hidden, dos::attr::hidden);
}

// A program that ends with the file still open has it closed, as DOS closes it.
TEST_F(WrittenFiles, TheSessionsEndPutsOpenFilesInPlace) {
    m_files = &boot();
    write(create("C:\\LEFT.DAT"), "left open");
    m_files = nullptr;
    boot();
    EXPECT_EQ(get("C/LEFT.DAT"), "left open");
    EXPECT_EQ(strays(), std::vector<std::string>{"LEFT.DAT"});
}

// A session killed while writing leaves its temporaries; the next one on the machine removes
// them wherever it may write, and nothing else: not a running session's, not a user's own
// file of a like name, not the CD's, nothing behind a link or of another user.
TEST_F(WrittenFiles, ANewSessionRemovesWhatAKilledOneLeftBehind) {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(child);
    const std::string live = std::to_string(::getpid());
    struct Case {
        std::string host; // below the machine folder
        bool stays;
    };
    const Case cases[] = {
        {"C/:replace-" + dead + "-1", false},
        {"C/QLX4/:replace-" + dead + "-7", false},
        {"C/QLX4/DEEP/ER/:replace-" + dead + "-12345", false},
        {"A/:replace-" + dead + "-2", false},
        {".dosattrib/:replace-" + dead + "-3", false},
        {"C/:replace-" + live + "-1", true}, // a session that still runs
        {"D/:replace-" + dead + "-4", true}, // the CD is never written
        {"C/:replace-" + dead + "-1.bak", true},
        {"C/:replace-" + dead + "-", true},
        {"C/:replace-" + dead + "-01", true},
        {"C/:replace-0" + dead + "-1", true},
        {"C/:replace-" + dead + "-1-2", true},
        {"C/:replace-" + dead, true},
        {"C/:replace--1", true},
        {"C/:replace-0-1", true},
        {"C/:REPLACE-" + dead + "-1", true},
        {"C/x:replace-" + dead + "-1", true},
        {"C/QLX4/NOTES:1.TXT", true},
        {"C/:replace-" + dead + "-9/INSIDE", true}, // a folder of that name is no temporary
    };
    for (const Case& c : cases)
        put(c.host, "bytes");
    // A link of that name, a linked folder, and one of another user's files.
    put("OUTSIDE/:replace-" + dead + "-5", "outside");
    std::filesystem::create_symlink(host("OUTSIDE/:replace-" + dead + "-5"),
                                    host("C/:replace-" + dead + "-6"));
    std::filesystem::create_directory_symlink(host("OUTSIDE"), host("C/QLX4/LINKED"));
    put("C/:replace-" + dead + "-8");
    const bool foreign = ::chown(host("C/:replace-" + dead + "-8").c_str(), 65534, 65534) == 0;

    boot();
    for (const Case& c : cases)
        EXPECT_EQ(host_exists(c.host), c.stays) << c.host;
    EXPECT_TRUE(host_exists("C/:replace-" + dead + "-6"));
    EXPECT_EQ(get("OUTSIDE/:replace-" + dead + "-5"), "outside");
    if (foreign) {
        EXPECT_TRUE(host_exists("C/:replace-" + dead + "-8"));
    }
}

} // namespace

namespace {

// A handle can be given up instead of closed: what its open made goes again, what its open
// emptied comes back, also when another use of the folder put the new file in place early.
TEST_F(WrittenFiles, ADiscardedHandleLeavesTheFileAsItWas) {
    put("C/KEPT.INI", "[old]\r\n");
    put("C/EARLY.INI", "[old too]\r\n");
    put("C/INPLACE.DAT", "0123");
    m_files = &boot("A=floppy 1457664\nC=fixed 2000000\nD=cdrom\n");
    dos::DiskFreeInfo before{};
    ASSERT_EQ(m_files->disk_free(3, &before), DosError::None);

    int emptied = create("C:\\KEPT.INI");
    write(emptied, "[new]\r\n");
    EXPECT_EQ(m_files->discard(emptied), DosError::None);
    EXPECT_EQ(get("C/KEPT.INI"), "[old]\r\n");

    int made = create("C:\\MADE.DAT");
    write(made, "fresh");
    EXPECT_EQ(m_files->discard(made), DosError::None);
    EXPECT_FALSE(host_exists("C/MADE.DAT"));

    int early = create("C:\\EARLY.INI");
    write(early, "[half");
    EXPECT_EQ(read_back("C:\\EARLY.INI"), "[half") << "a read of the folder sees it written";
    int early_made = create("C:\\EARLYNEW.DAT");
    write(early_made, "x");
    EXPECT_TRUE(m_files->exists("C:\\EARLYNEW.DAT"));
    EXPECT_EQ(m_files->discard(early), DosError::None);
    EXPECT_EQ(m_files->discard(early_made), DosError::None);
    EXPECT_EQ(get("C/EARLY.INI"), "[old too]\r\n");
    EXPECT_FALSE(host_exists("C/EARLYNEW.DAT"));

    EXPECT_EQ(strays(), (std::vector<std::string>{"EARLY.INI", "INPLACE.DAT", "KEPT.INI"}))
        << "nothing of ours is left behind";
    dos::DiskFreeInfo after{};
    ASSERT_EQ(m_files->disk_free(3, &after), DosError::None);
    EXPECT_EQ(after.avail_clusters, before.avail_clusters);

    // Bytes written into a file in place cannot be taken back, and the discard says so.
    DosError error{};
    int in_place =
        m_files->open("C:\\INPLACE.DAT", {Access::ReadWrite, Creation::OpenExisting}, &error);
    ASSERT_GE(in_place, 5);
    write(in_place, "ab");
    EXPECT_EQ(m_files->discard(in_place), DosError::AccessDenied);
    EXPECT_FALSE(m_files->is_open(in_place));
    EXPECT_EQ(get("C/INPLACE.DAT"), "ab23");
    int untouched =
        m_files->open("C:\\INPLACE.DAT", {Access::Read, Creation::OpenExisting}, &error);
    EXPECT_EQ(m_files->discard(untouched), DosError::None);
    EXPECT_EQ(m_files->discard(untouched), DosError::InvalidHandle);
}

} // namespace
