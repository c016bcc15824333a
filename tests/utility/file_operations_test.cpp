// The file operations under Backup, Restore and Uninstall, on a temporary machine.
#include "kestrim.h"
#include "support/machine_fixture.h"

#include <string>
#include <vector>

namespace {

using kestrim::CopyWholeFile;
using kestrim::MakeDirectoryPath;
using kestrim::MakeFileDirectories;

class FileOperationsTest : public test_support::MachineFixture {
  protected:
    // The empty string on failure keeps the unfilled buffer from being read, and it matches no
    // real directory a test expects.
    std::string current_directory() {
        char buffer[kestrim::CurrentDirectorySize];
        return dos::getcwd(buffer, sizeof buffer) ? buffer : "";
    }
    // The directory changes and creations that the file system sees, in order.
    void record_directory_calls() {
        // The hook sees a call before its outcome is known, so attempts that go on to fail are in
        // the list too.
        m_fs->set_fault_hook([this](dos::Service service, std::string_view path) {
            if (service == dos::Service::ChangeDir)
                m_calls.push_back("cd " + std::string(path));
            else if (service == dos::Service::MakeDir)
                m_calls.push_back("md " + std::string(path));
            // Answering None for every service lets the call go on: the hook listens and makes
            // nothing fail.
            return dos::DosError::None;
        });
    }
    std::vector<std::string> m_calls;
};

// The 20480 bytes of this floppy are fewer than the 30000 of the file the test copies, so the copy
// must run out of room.
class FileOperationsOnSmallFloppy : public FileOperationsTest {
  protected:
    std::string drives() override { return "A=floppy 20480\n"; }
};

TEST_F(FileOperationsTest, MakeDirectoryPathTriesEachPrefixAndCreatesTheMissingOnes) {
    ASSERT_EQ(dos::chdir("C:\\WINDOWS"), 0);
    // Recording starts after the change to C:\WINDOWS above, so the only such change in the list
    // is the return at the end.
    record_directory_calls();
    EXPECT_EQ(MakeDirectoryPath("A:\\SAVE\\QLX"), 1);
    const std::vector<std::string> expected = {
        "cd A:\\SAVE\\QLX", "cd A:\\",          "cd A:\\SAVE\\QLX", "cd A:\\SAVE",
        "md A:\\SAVE",      "cd A:\\SAVE\\QLX", "cd A:\\SAVE\\QLX", "md A:\\SAVE\\QLX",
        "cd A:\\SAVE\\QLX", "cd C:\\WINDOWS",
    };
    EXPECT_EQ(m_calls, expected);
    EXPECT_TRUE(is_folder("A/SAVE/QLX"));
}

TEST_F(FileOperationsTest, MakeDirectoryPathResults) {
    // This file stands in the way of two cases below, once as a level of the path and once as the
    // path itself.
    put("A/FILE.TXT", "not a folder");
    folder("A/THERE");
    struct Case {
        const char* path;
        int answer;
        const char* made; // host folder that exists afterwards, or null
    };
    // A root or a folder that is already there counts as success. Paths without a drive are taken
    // from the current one, and lower-case names arrive on the host in upper case.
    const Case cases[] = {
        {"A:\\", 1, nullptr},
        {"A:\\THERE", 1, "A/THERE"},
        {"A:\\ONE", 1, "A/ONE"},
        {"a:\\lower\\case", 1, "A/LOWER/CASE"},
        {"\\ROOTED", 1, "C/ROOTED"},
        {"..\\UP", 1, "C/UP"},
        {"Q:\\X", 0, nullptr},           // no such drive
        {"A:\\FILE.TXT\\X", 0, nullptr}, // a level is a file
        {"A:\\FILE.TXT", 0, nullptr},    // the path itself is a file
        {"A:\\BAD+NAME\\X", 0, nullptr}, // a level that cannot be named
    };
    for (const Case& c : cases) {
        // The relative cases depend on this start: from C:\WINDOWS, "..\UP" is C:\UP and "\ROOTED"
        // is C:\ROOTED. Setting it again for each case keeps one case from moving the next.
        ASSERT_EQ(dos::chdir("C:\\WINDOWS"), 0);
        EXPECT_EQ(MakeDirectoryPath(c.path), c.answer) << c.path;
        if (c.made != nullptr) {
            EXPECT_TRUE(is_folder(c.made)) << c.path;
        }
    }
    EXPECT_EQ(get("A/FILE.TXT"), "not a folder");
}

TEST_F(FileOperationsTest, MakeDirectoryPathRestoresTheCurrentDirectoryOnSuccess) {
    ASSERT_EQ(dos::chdir("C:\\WINDOWS"), 0);
    EXPECT_EQ(MakeDirectoryPath("C:\\NEW\\SUB"), 1);
    EXPECT_TRUE(is_folder("C/NEW/SUB"));
    // MakeDirectoryPath probes by changing directory, so a caller's relative paths would point
    // elsewhere if it did not change back.
    EXPECT_EQ(current_directory(), "C:\\WINDOWS");
}

TEST_F(FileOperationsTest, MakeDirectoryPathOnAReadOnlyDriveFails) {
    EXPECT_EQ(MakeDirectoryPath("D:\\NEW"), 0);
    EXPECT_FALSE(host_exists("D/NEW"));
}

TEST_F(FileOperationsTest, MakeFileDirectoriesCreatesTheFoldersOfAFilesPath) {
    folder("A/QLX4");
    struct Case {
        const char* path;
        std::vector<const char*> made;
        std::vector<const char*> absent;
    };
    // What follows the last backslash is taken as a file name, even a pattern such as *.*, and is
    // never created. A path with nothing but a root or a drive before the name has no folder to
    // make and still succeeds.
    const Case cases[] = {
        {"A:\\QLX4\\PEND\\X.DAT", {"A/QLX4", "A/QLX4/PEND"}, {"A/QLX4/PEND/X.DAT"}},
        {"A:\\QLX4\\PREV\\*.*", {"A/QLX4/PREV"}, {}},
        {"A:\\X.DAT", {}, {"A/X.DAT"}},
        {"A:NOSLASH.DAT", {}, {"A/NOSLASH.DAT"}},
        {"A:\\DEEP\\ER\\DOWN\\F", {"A/DEEP", "A/DEEP/ER", "A/DEEP/ER/DOWN"}, {"A/DEEP/ER/DOWN/F"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeFileDirectories(c.path), 1) << c.path;
        for (const char* made : c.made)
            EXPECT_TRUE(is_folder(made)) << c.path << ": " << made;
        for (const char* absent : c.absent)
            EXPECT_FALSE(host_exists(absent)) << c.path << ": " << absent;
    }
    EXPECT_EQ(MakeFileDirectories(nullptr), 0);
}

TEST_F(FileOperationsTest, CopyWholeFileCopiesEveryChunk) {
    // The letters repeat every 26 bytes, so 25000 bytes end in 'N' (24999 % 26 is 13). Chunks
    // written in the wrong order show up unless the shift is a multiple of 26.
    std::string content;
    for (int i = 0; i < 25000; ++i)
        content += static_cast<char>('A' + i % 26);
    put("C/QLX4/PURCHASE.FIL", content);
    put("A/PURCHASE.FIL", std::string(40000, 'x')); // a longer file there is replaced
    EXPECT_EQ(CopyWholeFile("C:\\QLX4\\PURCHASE.FIL", "A:\\PURCHASE.FIL"), 1);
    // The comparison covers the length as well: if the old file were only overwritten from its
    // start, 15000 of its x's would remain behind the new content.
    EXPECT_EQ(get("A/PURCHASE.FIL"), content);
}

TEST_F(FileOperationsTest, CopyWholeFileOfAnEmptyFileMakesAnEmptyOne) {
    put("C/EMPTY.DAT", "");
    EXPECT_EQ(CopyWholeFile("C:\\EMPTY.DAT", "A:\\EMPTY.DAT"), 1);
    // Existence is checked on its own, so that the empty content compared next is known to be that
    // of a real file.
    ASSERT_TRUE(host_exists("A/EMPTY.DAT"));
    EXPECT_EQ(get("A/EMPTY.DAT"), "");
}

TEST_F(FileOperationsTest, CopyWholeFileNeverCopiesAFileOntoItself) {
    put("C/QLX4.INI", "[Install1]\r\nWorking=C:\\QLX4\r\n");
    // The two names differ only in case and so mean the same DOS file. Opening it as a destination
    // could empty it before it was read, hence the check below that its content is intact.
    EXPECT_EQ(CopyWholeFile("c:\\qlx4.ini", "C:\\QLX4.INI"), 0);
    EXPECT_EQ(get("C/QLX4.INI"), "[Install1]\r\nWorking=C:\\QLX4\r\n");
}

TEST_F(FileOperationsTest, CopyWholeFileFailures) {
    put("C/SOURCE.DAT", "data");
    put("A/LOCKED.DAT", "locked");
    // The attributes are set through a DOS path, while put, get and host_exists take the host's
    // path with the drive letter as a folder.
    set_attributes("A:\\LOCKED.DAT", dos::attr::read_only);
    struct Case {
        const char* source;
        const char* destination;
        const char* absent; // host file the failure must not create
    };
    // The cases are a missing source, a missing destination folder, which the copy does not
    // create, a read-only drive, a read-only file and a drive that does not exist. The last two
    // have null because there is no new host file to look for.
    const Case cases[] = {
        {"C:\\MISSING.DAT", "A:\\MISSING.DAT", "A/MISSING.DAT"},
        {"C:\\SOURCE.DAT", "A:\\NOFOLDER\\SOURCE.DAT", "A/NOFOLDER"},
        {"C:\\SOURCE.DAT", "D:\\SOURCE.DAT", "D/SOURCE.DAT"},
        {"C:\\SOURCE.DAT", "A:\\LOCKED.DAT", nullptr},
        {"C:\\SOURCE.DAT", "Q:\\SOURCE.DAT", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CopyWholeFile(c.source, c.destination), 0) << c.source << " -> " << c.destination;
        if (c.absent != nullptr) {
            EXPECT_FALSE(host_exists(c.absent)) << c.destination;
        }
    }
    EXPECT_EQ(get("A/LOCKED.DAT"), "locked");
}

// Only a whole copy takes the destination's place: a failed one leaves it as it was.
TEST_F(FileOperationsOnSmallFloppy, CopyWholeFileThatDoesNotFitFailsAndLeavesTheDestination) {
    put("C/BIG.DAT", std::string(30000, 'b'));
    put("A/OLD.DAT", "the old copy");
    EXPECT_EQ(CopyWholeFile("C:\\BIG.DAT", "A:\\BIG.DAT"), 0);
    // The part that did fit must not stay behind under the destination's name, where it would pass
    // for a complete copy.
    EXPECT_FALSE(host_exists("A/BIG.DAT"));
    EXPECT_EQ(CopyWholeFile("C:\\BIG.DAT", "A:\\OLD.DAT"), 0);
    EXPECT_EQ(get("A/OLD.DAT"), "the old copy");
}

TEST_F(FileOperationsTest, EmptyDirectoryRemovesWhatItFindsAndKeepsTheFolder) {
    put("C/QLX4/DATA/A.DAT", "a");
    put("C/QLX4/DATA/SUB/B.DAT", "b");
    put("C/QLX4/DATA/SUB/DEEPER/C.DAT", "c");
    put("C/QLX4/DATA/KEEP/HIDDEN.DAT", "h");
    put("C/QLX4/DATA/LOCKED.DAT", "l");
    // The hidden file is one the search passes over, and the read-only one below is found but
    // cannot be deleted. KEEP therefore stays, because a folder that still holds a file cannot be
    // removed.
    set_attributes("C:\\QLX4\\DATA\\KEEP\\HIDDEN.DAT", dos::attr::hidden);
    set_attributes("C:\\QLX4\\DATA\\LOCKED.DAT", dos::attr::read_only);
    kestrim::EmptyDirectory("C:\\QLX4\\DATA");
    EXPECT_TRUE(is_folder("C/QLX4/DATA"));
    EXPECT_FALSE(host_exists("C/QLX4/DATA/A.DAT"));
    // SUB can go only after DEEPER and C.DAT inside it, so this also shows that the emptying works
    // from the innermost folder outwards.
    EXPECT_FALSE(host_exists("C/QLX4/DATA/SUB"));
    // What the search does not find, or cannot delete, stays with the folders that hold it.
    EXPECT_TRUE(host_exists("C/QLX4/DATA/KEEP/HIDDEN.DAT"));
    EXPECT_TRUE(host_exists("C/QLX4/DATA/LOCKED.DAT"));
}

TEST_F(FileOperationsTest, EmptyDirectoryOfAMissingFolderDoesNothing) {
    kestrim::EmptyDirectory("C:\\QLX4\\DATA");
    // The parent is checked as well, to show that the call creates no part of the path it was
    // given.
    EXPECT_FALSE(host_exists("C/QLX4"));
}

TEST(AppendBackslashTest, AddsOneOnlyWhereNoneEnds) {
    struct Case {
        const char* before;
        const char* after;
    };
    // The empty path stays empty: a backslash added to it would turn "no path" into the root of
    // the current drive.
    const Case cases[] = {{"A:", "A:\\"}, {"A:\\", "A:\\"}, {"C:\\QLX4", "C:\\QLX4\\"}, {"", ""}};
    for (const Case& c : cases) {
        char path[UtilityPathSize];
        // AppendBackslash changes the text in place, so each case is first copied into a writable
        // buffer with room to spare.
        CopyBounded(path, c.before, sizeof path);
        kestrim::AppendBackslash(path);
        EXPECT_STREQ(path, c.after) << c.before;
    }
    // Three letters and the ending NUL fill all four bytes. A backslash would push the NUL out of
    // the buffer, so the text must stay as it is.
    char full[4] = "ABC";
    kestrim::AppendBackslash(full, sizeof full);
    EXPECT_STREQ(full, "ABC");
}

} // namespace
