// `quillex machine image DIR LETTER FILE`: a drive as the programs see it, written as a FAT
// image that fsck.fat passes and mtools reads back file for file, with DOS's dates and
// attributes; sized as its drive is; refused without leaving anything behind.
#include "app/captured_output.h"
#include "app/commands.h"
#include "app/machine_folder.h"
#include "app/session_lock.h"
#include "dos/fat/fat_tools.h"
#include "dos/fat/formatter.h"
#include "dos/file_system.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Ran {
    // Starts at -1, so a result that was never filled in cannot pass for success.
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the launcher in this process as if from a shell, with the program's name put in as the
// first argument. The insert must come before the pointers are collected, because it can move the
// strings, and argv points into them. The arguments are taken by value, so the launcher gets
// writable text of its own.
Ran quillex(std::vector<std::string> args) {
    args.insert(args.begin(), "quillex");
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Ran ran;
    ran.status = launcher::launcher_main(static_cast<int>(argv.size()), argv.data(), out, err);
    ran.out = apptest::read_and_close(out);
    ran.err = apptest::read_and_close(err);
    return ran;
}

// The commands are joined with &&, so the shell's status is 0 only if all four tools are found.
bool have_fat_tools() {
    return std::system("command -v fsck.fat >/dev/null && command -v mcopy >/dev/null && "
                       "command -v mdir >/dev/null && command -v mattrib >/dev/null") == 0;
}

// Every entry of a drive as a search reports it, folders walked: what the programs see.
std::vector<std::string> drive_view(dos::FileSystem& fs, const std::string& folder) {
    // One line per entry with path, attributes, size, date, time and the start of its bytes, so
    // that two drives can be compared as plain lists. The folder's own entries come first and the
    // contents of its subfolders after them, each walked only once the search here has ended.
    std::vector<std::string> seen;
    std::vector<std::string> inner;
    dos::EntryInfo entry;
    uint32_t search = 0;
    for (dos::DosError found = fs.find_first(folder + "\\*.*", 0x37, &entry, &search);
         found == dos::DosError::None; found = fs.find_next(search, &entry)) {
        // Following these two would walk the same folder, or its parent, again without end.
        if (entry.name == "." || entry.name == "..")
            continue;
        const std::string path = folder + "\\" + entry.name;
        // An entry whose bytes cannot be read shows <folder> instead, which the tests use to count
        // folders. Only the first 40 bytes are kept, so a difference further into a file does not
        // show here and needs a check of its own.
        seen.push_back(path + " attr " + std::to_string(entry.attributes) + " size " +
                       std::to_string(entry.size) + " date " + std::to_string(entry.dos_date) +
                       " time " + std::to_string(entry.dos_time) + " bytes " +
                       fs.read_file(path, nullptr).value_or("<folder>").substr(0, 40));
        if (entry.attributes & dos::attr::directory)
            inner.push_back(path);
    }
    for (const std::string& path : inner)
        for (std::string& line : drive_view(fs, path))
            seen.push_back(std::move(line));
    return seen;
}

class DriveImageTest : public ::testing::Test {
  protected:
    // Each test starts with a newly created machine in m_dir, whose drives are the host folders
    // named by their letters: C/QLX4/X.DAT on the host is C:\QLX4\X.DAT to the programs.
    void SetUp() override {
        ASSERT_EQ(launcher::create_machine(m_dir.string()).status,
                  launcher::MachineStatus::Created);
    }
    void put(const std::string& relative, const std::string& bytes) {
        test_support::write_host_file(m_dir / relative, bytes);
    }
    // Replaces the whole machine.ini, so the lines must name every drive the test wants. The
    // stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is next loaded.
    void drives(const std::string& lines) {
        std::ofstream(m_dir / "machine.ini", std::ios::binary) << "[machine]\ndos=6.22\n[drives]\n"
                                                               << lines;
    }
    // Reads machine.ini anew at each call, so it follows the last drives(). The check is an EXPECT
    // because an ASSERT can only be used in a function that returns void.
    std::optional<base::MachineConfig> config() {
        std::string error;
        auto loaded = base::load_machine_config(m_dir.string(), &error);
        EXPECT_TRUE(loaded) << error;
        return loaded;
    }

    test_support::TestFolder m_folder{"drive-image"};
    const fs::path m_root = m_folder.path();
    const fs::path m_dir = m_root / "m";
};

const std::string installed_ini = ";\r\n; Quillex INITIALIZATION FILE\r\n;\r\n\r\n[UserInfo]\r\n"
                                  "UserName=Ann Smith\r\n[Install1]\r\nWorking=C:\\QLX4\r\n";

// The hard disk of an installed machine as an image: the tools read every file back, with
// the attributes and dates DOS showed, and the same machine on that image shows the
// programs exactly what its folder did.
TEST_F(DriveImageTest, AHardDiskBecomesAnImageTheToolsReadBack) {
    if (!have_fat_tools())
        GTEST_SKIP() << "dosfstools and mtools are not installed (scripts/bootstrap installs them)";
    put("C/WINDOWS/QLX4.INI", installed_ini);
    put("C/QLX4/PURCHASE.FIL", "licence 1: Garamond Book\r\n");
    // Even with 32 KB clusters 300000 bytes take ten of them, so a break in the file's cluster
    // chain shows when the tools read it back.
    const std::string description = fattest::pattern(300000, 3);
    put("C/QLX4/CDR0M.DES", description);
    // Left empty on purpose: a folder without files must reach the image too.
    fs::create_directories(m_dir / "C" / "QLX4" / "PREV");
    put("C/QLX4/PEND/ORDER1.DAT", "order 1");
    // An order of 15 June 1995, 10:20:30.
    std::tm when{};
    // tm_year counts from 1900 and tm_mon from 0, so 95 and 5 are June 1995. DOS keeps seconds in
    // steps of two, and the even 30 survives that. The -1 below leaves daylight saving for mktime
    // to work out in local time.
    when.tm_year = 95;
    when.tm_mon = 5;
    when.tm_mday = 15;
    when.tm_hour = 10;
    when.tm_min = 20;
    when.tm_sec = 30;
    when.tm_isdst = -1;
    const timespec stamp[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (m_dir / "C/QLX4/PEND/ORDER1.DAT").c_str(), stamp, 0), 0);
    // What the programs never see: a long name and a link.
    put("C/QLX4/Long order name.txt", "long");
    fs::create_symlink("PURCHASE.FIL", m_dir / "C" / "QLX4" / "LINK.FIL");
    std::vector<std::string> on_folder;
    {
        // This file system is gone before the launcher runs, so the attributes reach the image
        // only if they were stored with the machine. The view is taken last, when attributes and
        // dates are both in place, as it is the reference for the comparison at the end.
        dos::FileSystem machine(*config());
        ASSERT_EQ(machine.set_attributes("C:\\QLX4\\PURCHASE.FIL",
                                         dos::attr::read_only | dos::attr::hidden),
                  dos::DosError::None);
        ASSERT_EQ(machine.set_attributes("C:\\QLX4\\PREV", dos::attr::system), dos::DosError::None);
        on_folder = drive_view(machine, "C:");
    }

    const std::string image = (m_root / "c.img").string();
    const Ran ran = quillex({"machine", "image", m_dir.string(), "C", image});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("wrote drive C: of " + m_dir.string() + " to " + image +
                           ": a hard "
                           "disk of "),
              std::string::npos)
        << ran.out;
    // The counts are derived from the view and not written out, since a fresh C: already holds
    // files of its own. Every line is a file or a folder, so the files are the total less the
    // folders.
    size_t folders = 0;
    for (const std::string& line : on_folder)
        folders += line.find(" bytes <folder>") != std::string::npos;
    // The comma in front and the line end behind pin the numbers down: 12 files would otherwise
    // also be found in 112 files.
    EXPECT_NE(ran.out.find(", " + std::to_string(on_folder.size() - folders) + " files and " +
                           std::to_string(folders) + " folders\n"),
              std::string::npos)
        << ran.out;
    EXPECT_NE(ran.out.find("left out 2 host entries without an 8.3 name"), std::string::npos)
        << ran.out;

    EXPECT_TRUE(fattest::fsck_clean(image));
    EXPECT_EQ(fattest::tool_read(image, "/WINDOWS/QLX4.INI"), installed_ini);
    EXPECT_EQ(fattest::tool_read(image, "/QLX4/CDR0M.DES"), description);
    EXPECT_EQ(fattest::tool_read(image, "/QLX4/PEND/ORDER1.DAT"), "order 1");
    EXPECT_EQ(fattest::tool_list(image, "/QLX4"),
              (std::vector<std::string>{"CDR0M.DES", "PEND", "PREV", "PURCHASE.FIL"}));
    // The variable stops mtools from refusing an image over its geometry checks, and :: stands for
    // the image given with -i. mdir prints 7, the length of "order 1", and the time without its
    // seconds; those are covered by the full DOS time in the view.
    const fattest::ToolRun listed = fattest::run_tool("MTOOLS_SKIP_CHECK=1 mdir -i " +
                                                      fattest::shell_word(image) + " ::/QLX4/PEND");
    EXPECT_NE(listed.output.find("ORDER1   DAT         7 1995-06-15  10:20"), std::string::npos)
        << listed.output;
    const fattest::ToolRun attributes =
        fattest::run_tool("MTOOLS_SKIP_CHECK=1 mattrib -i " + fattest::shell_word(image) +
                          " ::/QLX4/PURCHASE.FIL ::/QLX4/PREV");
    EXPECT_NE(attributes.output.find("HR     ::/QLX4/PURCHASE.FIL"), std::string::npos)
        << attributes.output;
    EXPECT_NE(attributes.output.find("S       ::/QLX4/PREV"), std::string::npos)
        << attributes.output;

    // The image as the machine's C:, where the programs see what they saw of the folder.
    fs::copy_file(image, m_dir / "C.IMG");
    // The image is named relative to the machine's folder, which is why it was copied there first.
    // From here on C: is read from the image and not from the folder C beside it.
    drives("A=floppy 1457664\nC=fixed image C.IMG\nD=cdrom\n");
    dos::FileSystem on_image(*config());
    EXPECT_TRUE(on_image.drive_notices().empty());
    // Comparing the lists also compares their order, so a search on the image must report the
    // entries in the same sequence as on the folder.
    EXPECT_EQ(drive_view(on_image, "C:"), on_folder);
}

// A floppy drive gets the smallest DOS floppy that holds its capacity and its content; any
// other drive a hard disk of its capacity, or of its content with room to spare.
TEST_F(DriveImageTest, AnImageIsSizedAsItsDrive) {
    // The sizes are checked even without the tools; only the file system check and the reading
    // back depend on them.
    const bool tools = have_fat_tools();
    struct Case {
        const char* what;
        const char* drives;
        char letter;
        uint64_t content; // bytes of one file put on the drive
        // Bounds of the image file in bytes. A floppy has one exact size, so both are equal. The
        // capacity in machine.ini is the data area alone: 1457664 is 2847 sectors of 512 bytes,
        // while the whole 1.44 MB disk has 2880, or 1474560. For the hard disk of 2000000 bytes
        // the upper bound is that figure rounded up to 3907 whole sectors, 2000384.
        uint64_t smallest, largest;
        const char* medium;
    };
    const Case cases[] = {
        {"a fresh machine's floppy", "A=floppy 1457664\nC=fixed\n", 'A', 0, 1474560, 1474560,
         "a 1.44 MB floppy"},
        {"a small floppy", "A=floppy 300000\nC=fixed\n", 'A', 1000, 368640, 368640,
         "a 360 KB floppy"},
        {"a floppy without a capacity, and more than 1.44 MB on it", "A=floppy\nC=fixed\n", 'A',
         1600000, 2949120, 2949120, "a 2.88 MB floppy"},
        {"a hard disk with a capacity", "A=floppy\nC=fixed 2000000\n", 'C', 1000, 1990000, 2000384,
         "a hard disk of 1.9 MB (FAT12)"},
        {"a hard disk without one", "A=floppy\nC=fixed\n", 'C', 500000, 500000, 1200000,
         "a hard disk of "},
        {"the CD", "A=floppy\nC=fixed\nD=cdrom\n", 'D', 0, 65536, 2000000, "a hard disk of "},
    };
    int n = 0;
    for (const Case& c : cases) {
        drives(c.drives);
        // Removes what an earlier case put there, so that each drive holds just its own content.
        // Removing a file that is not there is no error.
        fs::remove(m_dir / "A" / "DATA.BIN");
        fs::remove(m_dir / "C" / "DATA.BIN");
        if (c.content)
            put(std::string(1, c.letter) + "/DATA.BIN", fattest::pattern(c.content, 9));
        // A new name for every case, because the command refuses to write over an existing file.
        const std::string image = (m_root / ("size-" + std::to_string(++n) + ".img")).string();
        const Ran ran =
            quillex({"machine", "image", m_dir.string(), std::string(1, c.letter), image});
        ASSERT_EQ(ran.status, 0) << c.what << ": " << ran.err;
        EXPECT_NE(ran.out.find(c.medium), std::string::npos) << c.what << ": " << ran.out;
        const uint64_t bytes = fs::file_size(image);
        EXPECT_GE(bytes, c.smallest) << c.what;
        EXPECT_LE(bytes, c.largest) << c.what;
        if (tools) {
            EXPECT_TRUE(fattest::fsck_clean(image)) << c.what;
            if (c.content) {
                EXPECT_EQ(fattest::tool_read(image, "/DATA.BIN"), fattest::pattern(c.content, 9))
                    << c.what;
            }
        }
    }
    // An image drive's own geometry stays: a 720 KB floppy gives a 720 KB floppy.
    const int fd = ::open((m_dir / "A.IMG").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(fd, 0);
    std::string reason;
    ASSERT_TRUE(dos::fat::format_image(fd, {737280, dos::fat::Medium::Floppy, "", 1}, &reason));
    ::close(fd);
    drives("A=floppy image A.IMG\nC=fixed\n");
    const std::string copy = (m_root / "copy.img").string();
    // The letter may also be given in lower case and with its colon.
    const Ran ran = quillex({"machine", "image", m_dir.string(), "a:", copy});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("a 720 KB floppy"), std::string::npos) << ran.out;
    EXPECT_EQ(fs::file_size(copy), 737280u);
}

// What cannot be done is refused with its reason, and no image is left half made.
TEST_F(DriveImageTest, WhatCannotBeWrittenIsRefused) {
    const std::string image = (m_root / "out.img").string();
    struct Case {
        const char* what;
        const char* drives;
        std::vector<std::string> args;
        // The cases show three kinds of refusal: 2 for a command line that is wrong in itself, 1
        // for a drive that cannot be written as asked, and 4 for a machine folder that cannot be
        // used, either because it is no machine or because a session holds it.
        int status;
        const char* says;
    };
    const std::string dir = m_dir.string();
    const Case cases[] = {
        {"no machine",
         "",
         {"machine", "image", (m_root / "none").string(), "C", image},
         4,
         "is not a machine (it has no machine.ini)"},
        {"no such drive",
         "A=floppy\nC=fixed\n",
         {"machine", "image", dir, "B", image},
         1,
         "quillex: the machine has no drive B:\n"},
        {"no disk in the drive",
         "A=floppy absent\nC=fixed\n",
         {"machine", "image", dir, "A", image},
         1,
         "drive A: is not ready"},
        {"an image that is not there",
         "A=floppy image A.IMG\nC=fixed\n",
         {"machine", "image", dir, "A", image},
         1,
         "drive A: is not ready: its image A.IMG is not in the machine folder"},
        {"more than any floppy holds",
         "A=floppy\nC=fixed\n",
         {"machine", "image", dir, "A", image},
         1,
         "what drive A: holds does not fit on the largest floppy, 2.88 MB"},
        {"not a drive letter",
         "A=floppy\nC=fixed\n",
         {"machine", "image", dir, "CD", image},
         2,
         "machine image takes a drive letter such as A or C"},
        {"no file named",
         "A=floppy\nC=fixed\n",
         {"machine", "image", dir, "C"},
         2,
         "machine image needs the machine's folder, a drive letter and the image file"},
    };
    // 3000000 bytes are more than the 2949120 of a 2.88 MB floppy. The file stays in place for all
    // the cases, but those with an absent disk or a missing image must be refused for that reason
    // and not for its size.
    put("A/BIG.BIN", std::string(3000000, 'b'));
    for (const Case& c : cases) {
        drives(c.drives);
        const Ran ran = quillex(c.args);
        EXPECT_EQ(ran.status, c.status) << c.what << ": " << ran.err;
        EXPECT_NE(ran.err.find(c.says), std::string::npos) << c.what << ": " << ran.err;
        EXPECT_FALSE(fs::exists(image)) << c.what;
    }
    fs::remove(m_dir / "A" / "BIG.BIN");

    drives("A=floppy\nC=fixed\n");
    // The command must not touch a file that was there before, so its text is read back below. It
    // is then removed, or the last check, that no image exists, could not hold.
    std::ofstream(image) << "the user's";
    const Ran existing = quillex({"machine", "image", dir, "C", image});
    EXPECT_EQ(existing.status, 1);
    EXPECT_NE(existing.err.find("already exists; the image is written to a new file"),
              std::string::npos)
        << existing.err;
    EXPECT_EQ(test_support::read_host_file(image), "the user's");
    fs::remove(image);

    // The lock lasts as long as this object, so it has to stay in scope while the command runs.
    launcher::LockAttempt held = launcher::SessionLock::take(dir);
    ASSERT_TRUE(held.lock);
    const Ran in_use = quillex({"machine", "image", dir, "C", image});
    EXPECT_EQ(in_use.status, 4);
    EXPECT_NE(in_use.err.find("is in use by another session"), std::string::npos) << in_use.err;
    EXPECT_FALSE(fs::exists(image));
}

// A machine made with its floppy as an image, and a reset of a machine whose drives are
// images: each image formatted afresh at its own size, holding what a fresh drive holds.
TEST_F(DriveImageTest, FreshMachinesGetFreshImages) {
    const fs::path made = m_root / "made";
    const Ran created = quillex({"machine", "create", made.string(), "--floppy-image"});
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(test_support::read_host_file(made / "machine.ini"),
              base::default_machine_ini(base::FreshFloppy::Image));
    EXPECT_EQ(fs::file_size(made / "A.IMG"), 1474560u);
    EXPECT_FALSE(fs::exists(made / "A")) << "the floppy is the image, not a folder";
    {
        std::string error;
        auto machine = base::load_machine_config(made.string(), &error);
        ASSERT_TRUE(machine) << error;
        dos::FileSystem files(*machine);
        dos::DiskFreeInfo space;
        // Drives count from 1 for A:. A 1.44 MB floppy has 2880 sectors, of which 1 is the boot
        // sector, 18 the two FATs and 14 the root folder. That leaves 2847 clusters of one sector,
        // and with all of them available the disk is empty.
        ASSERT_EQ(files.disk_free(1, &space), dos::DosError::None);
        EXPECT_EQ(space.total_clusters, 2847);
        EXPECT_EQ(space.avail_clusters, 2847);
    }
    if (have_fat_tools()) {
        EXPECT_TRUE(fattest::fsck_clean((made / "A.IMG").string()));
    }

    // This machine's C: becomes an image; a session installs on it and backs up to a 720 KB
    // floppy image.
    ASSERT_EQ(quillex({"machine", "image", m_dir.string(), "C", (m_dir / "C.IMG").string()}).status,
              0);
    const int fd = ::open((m_dir / "A.IMG").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(fd, 0);
    std::string reason;
    ASSERT_TRUE(dos::fat::format_image(fd, {737280, dos::fat::Medium::Floppy, "", 1}, &reason));
    ::close(fd);
    const std::string settings = "[machine]\r\ndos=6.22\r\n[drives]\r\nA=floppy image "
                                 "A.IMG\r\nC=fixed image C.IMG\r\nD=cdrom\r\n";
    std::ofstream(m_dir / "machine.ini", std::ios::binary) << settings;
    // With the folders gone, finding them absent after the reset shows that it did not create them
    // again beside the images.
    fs::remove_all(m_dir / "A");
    fs::remove_all(m_dir / "C");
    // Noted before the reset, because the size of this image depends on what the folder held and
    // is not a fixed number as the floppy's is.
    const uint64_t disk_bytes = fs::file_size(m_dir / "C.IMG");
    {
        // Writes to both drives so that the reset has something to clear. The block ends the
        // session before the reset formats the same images.
        dos::FileSystem session(*config());
        ASSERT_EQ(session.make_directory("C:\\QLX4"), dos::DosError::None);
        ASSERT_EQ(session.replace_file("C:\\WINDOWS\\QLX4.INI", installed_ini), 0);
        ASSERT_EQ(session.replace_file("A:\\QLX4.INI", installed_ini), 0);
    }

    const Ran reset = quillex({"machine", "reset", m_dir.string()});
    ASSERT_EQ(reset.status, 0) << reset.err;
    // A reset renews the contents of the drives but keeps the settings byte for byte, down to
    // their line ends.
    EXPECT_EQ(test_support::read_host_file(m_dir / "machine.ini"), settings);
    EXPECT_EQ(fs::file_size(m_dir / "A.IMG"), 737280u);
    EXPECT_EQ(fs::file_size(m_dir / "C.IMG"), disk_bytes);
    EXPECT_FALSE(fs::exists(m_dir / "A"));
    EXPECT_FALSE(fs::exists(m_dir / "C"));
    dos::FileSystem fresh(*config());
    EXPECT_TRUE(fresh.drive_notices().empty());
    std::vector<std::string> on_a, on_c;
    // Only the path is kept, which is the text up to the first space: "C:\WINDOWS attr 16 size 0"
    // becomes C:\WINDOWS. The dates would differ between two machines made at different moments.
    // This works because no path on a fresh drive contains a space.
    for (const auto& [drive, names] : {std::pair{"A:", &on_a}, std::pair{"C:", &on_c}})
        for (const std::string& line : drive_view(fresh, drive))
            names->push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(on_a, std::vector<std::string>{});
    // What a fresh machine's C: holds, the same as its folder's.
    const fs::path other = m_root / "other";
    // A second machine on plain folders supplies the expected names, so the list here need not
    // change when a fresh drive gets other files.
    ASSERT_EQ(launcher::create_machine(other.string()).status, launcher::MachineStatus::Created);
    std::vector<std::string> fresh_folder;
    {
        auto made = base::load_machine_config(other.string(), &reason);
        ASSERT_TRUE(made) << reason;
        dos::FileSystem machine(*made);
        for (const std::string& line : drive_view(machine, "C:"))
            fresh_folder.push_back(line.substr(0, line.find(' ')));
    }
    EXPECT_EQ(on_c, fresh_folder);
    // Two empty lists would also be equal, so one known file is looked for by name, and its
    // content is checked next.
    EXPECT_NE(std::find(on_c.begin(), on_c.end(), "C:\\WINDOWS\\SYSTEM.INI"), on_c.end());
    EXPECT_EQ(fresh.read_file("C:\\WINDOWS\\SYSTEM.INI", nullptr), launcher::default_system_ini());
}

} // namespace
