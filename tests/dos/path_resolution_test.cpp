// Path resolution: drives, case, "." and "..", current directories, the 8.3 rules and the
// reserved device names.
#include "support/machine_fixture.h"

#include "dos/file_system_impl.h"
#include "win16/dos.h"

#include <filesystem>
#include <functional>

namespace {

using dos::DosError;
using test_support::BareMachineFixture;

class PathResolution : public BareMachineFixture {
  protected:
    void SetUp() override {
        BareMachineFixture::SetUp();
        put("C/QLX4/PEND/ORDER1.DAT");
        put("C/WINDOWS/SYSTEM.INI");
        put("D/cdr0m.des");
        put("D/visuals/QLXSPL_C.BMP");
        put("D/Mixed/Case.Txt");
    }
};

TEST_F(PathResolution, FullPathsAndHostFiles) {
    auto& fs = boot();
    ASSERT_EQ(fs.change_directory("C:\\QLX4"), DosError::None);
    struct Case {
        const char* dos;
        const char* full; // nullptr: resolution fails with error
        const char* host; // the host file the path reaches, below the machine folder
        DosError error;
    };
    const Case cases[] = {
        {"C:\\QLX4\\PEND\\ORDER1.DAT", "C:\\QLX4\\PEND\\ORDER1.DAT", "C/QLX4/PEND/ORDER1.DAT",
         DosError::None},
        {"c:\\qlx4\\pend\\order1.dat", "C:\\QLX4\\PEND\\ORDER1.DAT", "C/QLX4/PEND/ORDER1.DAT",
         DosError::None},
        {"C:/QLX4/PEND/ORDER1.DAT", "C:\\QLX4\\PEND\\ORDER1.DAT", "C/QLX4/PEND/ORDER1.DAT",
         DosError::None},
        {"D:\\CDR0M.DES", "D:\\CDR0M.DES", "D/cdr0m.des", DosError::None},
        {"d:\\VISUALS\\qlxspl_c.bmp", "D:\\VISUALS\\QLXSPL_C.BMP", "D/visuals/QLXSPL_C.BMP",
         DosError::None},
        {"D:\\MIXED\\CASE.TXT", "D:\\MIXED\\CASE.TXT", "D/Mixed/Case.Txt", DosError::None},
        {"d:\\mIxEd\\cAsE.tXt", "D:\\MIXED\\CASE.TXT", "D/Mixed/Case.Txt", DosError::None},
        // The current directory, drive-relative paths, "." and "..".
        {"PEND\\ORDER1.DAT", "C:\\QLX4\\PEND\\ORDER1.DAT", "C/QLX4/PEND/ORDER1.DAT",
         DosError::None},
        {"C:PEND\\ORDER1.DAT", "C:\\QLX4\\PEND\\ORDER1.DAT", "C/QLX4/PEND/ORDER1.DAT",
         DosError::None},
        {".\\PEND\\.\\ORDER1.DAT", "C:\\QLX4\\PEND\\ORDER1.DAT", "C/QLX4/PEND/ORDER1.DAT",
         DosError::None},
        {"..\\WINDOWS\\SYSTEM.INI", "C:\\WINDOWS\\SYSTEM.INI", "C/WINDOWS/SYSTEM.INI",
         DosError::None},
        {"PEND\\..\\..\\WINDOWS\\SYSTEM.INI", "C:\\WINDOWS\\SYSTEM.INI", "C/WINDOWS/SYSTEM.INI",
         DosError::None},
        {"\\WINDOWS\\SYSTEM.INI", "C:\\WINDOWS\\SYSTEM.INI", "C/WINDOWS/SYSTEM.INI",
         DosError::None},
        {"D:CDR0M.DES", "D:\\CDR0M.DES", "D/cdr0m.des",
         DosError::None}, // D's own current directory: the root
        // ".." is clamped at the root.
        {"C:\\..\\..\\..\\WINDOWS\\SYSTEM.INI", "C:\\WINDOWS\\SYSTEM.INI", "C/WINDOWS/SYSTEM.INI",
         DosError::None},
        {"..\\..\\..\\..", "C:\\", "C", DosError::None},
        {"C:\\", "C:\\", "C", DosError::None},
        // A new name is made upper case; its directory must exist.
        {"c:\\qlx4\\new.txt", "C:\\QLX4\\NEW.TXT", "C/QLX4/NEW.TXT", DosError::None},
        {"C:\\NOWHERE\\NEW.TXT", nullptr, nullptr, DosError::PathNotFound},
        {"C:\\QLX4\\PEND\\ORDER1.DAT\\X", nullptr, nullptr, DosError::PathNotFound},
        // Drives that are not there; a network path on a machine without a network.
        {"B:\\X", nullptr, nullptr, DosError::InvalidDrive},
        {"Q:\\X", nullptr, nullptr, DosError::InvalidDrive},
        {"1:\\X", nullptr, nullptr, DosError::InvalidDrive},
        {"\\\\SERVER\\SHARE\\X", nullptr, nullptr, DosError::PathNotFound},
    };
    for (const auto& c : cases) {
        DosError error = DosError::None;
        auto full = fs.full_path(c.dos, &error);
        if (!c.full) {
            EXPECT_FALSE(full) << c.dos;
            EXPECT_EQ(error, c.error) << c.dos;
            continue;
        }
        ASSERT_TRUE(full) << c.dos << " error " << dos::to_int(error);
        EXPECT_EQ(*full, c.full) << c.dos;
        auto host_path = fs.host_path(c.dos, &error);
        ASSERT_TRUE(host_path) << c.dos;
        EXPECT_EQ(std::filesystem::path(*host_path), host(c.host)) << c.dos;
    }
}

// Below DOS 7.0 names are 8.3: a long one is cut, an invalid one refused. From 7.0 on long
// names pass, keeping their case when they are not 8.3 names.
TEST_F(PathResolution, ShortAndLongNames) {
    struct Case {
        const char* version;
        const char* dos;
        const char* full; // nullptr: refused as PathNotFound
    };
    const Case cases[] = {
        {"6.22", "C:\\LONGFILENAME.TEXT", "C:\\LONGFILE.TEX"},
        {"6.22", "C:\\longdirectoryname\\x", nullptr}, // cut to LONGDIRE, which is not there
        {"6.22", "C:\\FOO.", "C:\\FOO"},
        {"6.22", "C:\\A+B", nullptr},
        {"6.22", "C:\\A B", nullptr},
        {"6.22", "C:\\CDR0M  .DES  ", "C:\\CDR0M.DES"}, // blanks only pad a name
        {"6.22", "C:\\   ", nullptr},
        {"6.22", "C:\\A.B.C", nullptr},
        {"6.22", "C:\\A[1]", nullptr},
        {"6.22", "C:\\A*", nullptr},
        {"6.22", "C:\\A\x01", nullptr},
        {"6.22", "C:\\.X", nullptr},
        {"6.22", "C:\\...", nullptr},
        {"6.22", "C:\\\xC9T\xC9.TXT", "C:\\\xC9T\xC9.TXT"}, // cp1252 letters stay as they are
        {"6.22", "C:\\price$.txt", "C:\\PRICE$.TXT"},       // a dollar is a name character
        {"6.22", "C:\\$CLOCK$$.$$$", "C:\\$CLOCK$$.$$$"},
        {"6.22", "C:\\clock$abc.text", "C:\\CLOCK$AB.TEX"}, // cut, and then no device name
        {"7.0", "C:\\Long File Name.text", "C:\\Long File Name.text"},
        {"7.0", "C:\\A.B.C", "C:\\A.B.C"},
        {"7.0", "C:\\a+b", "C:\\a+b"},
        {"7.0", "C:\\short.txt", "C:\\SHORT.TXT"},
        {"7.0", "C:\\A*B", nullptr},
        {"7.0", "C:\\A:B", nullptr},
        {"7.0", "C:\\A|B", nullptr},
    };
    for (const auto& c : cases) {
        auto& fs = boot("C=fixed\n", c.version);
        DosError error = DosError::None;
        auto full = fs.full_path(c.dos, &error);
        if (!c.full) {
            EXPECT_FALSE(full) << c.version << " " << c.dos;
            EXPECT_EQ(error, DosError::PathNotFound) << c.version << " " << c.dos;
        } else {
            ASSERT_TRUE(full) << c.version << " " << c.dos;
            EXPECT_EQ(*full, c.full) << c.version << " " << c.dos;
        }
    }
}

TEST_F(PathResolution, NewNamesAreCreatedUpperCaseOnTheHost) {
    auto& fs = boot("C=fixed\n", "6.22");
    EXPECT_EQ(fs.make_directory("c:\\newdir"), DosError::None);
    EXPECT_EQ(fs.replace_file("c:\\newdir\\longfilename.txt", "x"), 0);
    EXPECT_EQ(listing("C"), (std::vector<std::string>{"NEWDIR", "QLX4", "WINDOWS"}));
    EXPECT_EQ(listing("C/NEWDIR"), std::vector<std::string>{"LONGFILE.TXT"});
    auto& long_fs = boot("C=fixed\n", "7.10");
    EXPECT_EQ(long_fs.replace_file("c:\\newdir\\Report for May.txt", "x"), 0);
    EXPECT_EQ(long_fs.replace_file("c:\\newdir\\short.txt", "x"), 0);
    EXPECT_EQ(listing("C/NEWDIR"),
              (std::vector<std::string>{"LONGFILE.TXT", "Report for May.txt", "SHORT.TXT"}));
}

// NUL swallows writes and reads as empty in every directory; the other devices are refused,
// and none of them ever becomes a host file.
TEST_F(PathResolution, DeviceNames) {
    auto& fs = boot();
    for (const char* nul : {"NUL", "C:\\QLX4\\nul", "C:\\NUL.TXT", "D:\\NUL"}) {
        dos::FILE* stream = dos::fopen(nul, "w");
        ASSERT_NE(stream, nullptr) << nul;
        EXPECT_EQ(dos::fputs("gone\n", stream), 0) << nul;
        EXPECT_EQ(dos::fclose(stream), 0) << nul;
        EXPECT_EQ(fs.read_file(nul, nullptr), std::string()) << nul;
        EXPECT_EQ(dos::access(nul, dos::ACCESS_EXISTS), 0) << nul;
    }
    for (const char* device :
         {"CON", "PRN", "aux", "COM1", "COM4.TXT", "LPT1", "C:\\QLX4\\LPT3.DAT", "CLOCK$",
          "clock$.dat", "C:\\QLX4\\CLOCK$.TXT"}) {
        EXPECT_EQ(dos::open(device, dos::OPEN_WRITE | dos::OPEN_CREATE), -1) << device;
        EXPECT_EQ(dos::last_error(), dos::ERR_ACCES) << device;
        EXPECT_EQ(fs.replace_file(device, "x"), dos::to_int(DosError::AccessDenied)) << device;
        EXPECT_EQ(dos::mkdir(device), -1) << device;
        EXPECT_EQ(fs.read_file(device, nullptr), std::nullopt) << device;
    }
    EXPECT_EQ(fs.full_path("C:\\NUL\\X", nullptr), std::nullopt);
    EXPECT_EQ(listing("C"), (std::vector<std::string>{"QLX4", "WINDOWS"}));
    EXPECT_EQ(listing("C/QLX4"), std::vector<std::string>{"PEND"});
    for (const char* other : {"COM2", "COM3", "LPT2", "PRN.TXT", "CLOCK$", "clock$.$$$"})
        EXPECT_EQ(dos::device_of(other), dos::Device::Other) << other;
    for (const char* plain :
         {"COM5", "LPT4", "NULL", "CONFIG.SYS", "AUXX", "CLOCK", "CLOCK$$", "$CLOCK"})
        EXPECT_EQ(dos::device_of(plain), dos::Device::None) << plain;
    // A host folder under a device name is out of reach, whatever lies inside, every time.
    put("C/QLX4/COM1/X.TXT");
    put("C/QLX4/NUL/X.TXT");
    // The second look at the first path goes through the folders kept since.
    for (const char* inside : {"C:\\QLX4\\COM1\\X.TXT", "C:\\QLX4\\com1\\x.txt",
                               "C:\\QLX4\\NUL\\X.TXT", "C:\\QLX4\\COM1\\X.TXT"}) {
        DosError error{};
        EXPECT_EQ(fs.stat(inside, &error), std::nullopt) << inside;
        EXPECT_EQ(error, DosError::PathNotFound) << inside;
    }
}

TEST_F(PathResolution, CurrentDirectoriesPerDrive) {
    auto& fs = boot();
    EXPECT_EQ(dos::getdrive(), 3);
    char cwd[128];
    ASSERT_NE(dos::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(cwd, "C:\\");
    // A drive letter changes that drive's directory, not the current drive.
    EXPECT_EQ(dos::chdir("d:\\visuals"), 0);
    EXPECT_EQ(dos::getdrive(), 3);
    EXPECT_EQ(dos::chdir("\\qlx4\\pend"), 0);
    ASSERT_NE(dos::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(cwd, "C:\\QLX4\\PEND");
    EXPECT_EQ(dos::chdir(".."), 0);
    ASSERT_NE(dos::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(cwd, "C:\\QLX4");
    EXPECT_EQ(dos::getcwd(cwd, 7), nullptr);
    EXPECT_EQ(dos::last_error(), dos::ERR_RANGE);
    EXPECT_EQ(dos::chdrive(4), 0);
    ASSERT_NE(dos::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(cwd, "D:\\VISUALS");
    EXPECT_EQ(fs.full_path("QLXSPL_C.BMP", nullptr), "D:\\VISUALS\\QLXSPL_C.BMP");
    EXPECT_EQ(fs.full_path("C:ORDER1.DAT", nullptr), "C:\\QLX4\\ORDER1.DAT");
    // Failures leave everything where it was.
    EXPECT_EQ(dos::chdir("C:\\NOWHERE"), -1);
    EXPECT_EQ(dos::last_error(), dos::ERR_NOENT);
    EXPECT_EQ(dos::chdir("C:\\QLX4\\PEND\\ORDER1.DAT"), -1);
    EXPECT_EQ(dos::chdrive(2), -1); // B: is not there
    EXPECT_EQ(dos::chdrive(27), -1);
    EXPECT_EQ(dos::getdrive(), 4);
    EXPECT_EQ(fs.current_directory(3, nullptr), "C:\\QLX4");
}

// A folder's listing is read once however many lookups miss the exact and upper-case names,
// and read again after the platform changes the folder.
TEST_F(PathResolution, LookupsDoNotRescanFolders) {
    for (int i = 0; i < 50; ++i)
        put("C/MANY/File" + std::to_string(i) + ".Txt");
    auto& fs = boot();
    auto& names = fs.internals().host_folders.names();
    uint64_t before = names.scans();
    for (int round = 0; round < 20; ++round)
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(fs.exists("C:\\MANY\\file" + std::to_string(i) + ".txt")) << i;
    EXPECT_EQ(names.scans() - before, 1u);
    EXPECT_FALSE(fs.exists("C:\\MANY\\other.txt"));
    EXPECT_EQ(names.scans() - before, 1u);
    // Names the platform makes or removes itself keep the listing whole.
    ASSERT_EQ(fs.replace_file("C:\\MANY\\ADDED.TXT", "x"), 0);
    ASSERT_EQ(fs.make_directory("C:\\MANY\\SUB"), dos::DosError::None);
    ASSERT_EQ(fs.remove_file("C:\\MANY\\file3.txt"), dos::DosError::None);
    EXPECT_TRUE(fs.exists("C:\\MANY\\file7.txt"));
    EXPECT_TRUE(fs.exists("C:\\MANY\\added.txt"));
    EXPECT_TRUE(fs.exists("C:\\MANY\\sub"));
    EXPECT_FALSE(fs.exists("C:\\MANY\\file3.txt"));
    EXPECT_EQ(names.scans() - before, 1u);
}

TEST_F(PathResolution, HostChangesBeforeThePlatformsOwnAreSeen) {
    put("C/MANY/File1.Txt");
    auto& fs = boot();
    ASSERT_TRUE(fs.exists("C:\\MANY\\file1.txt"));
    // Added on the host, then a file replaced whose name needs no listing: the listing
    // cannot vouch for the folder any more, so the host's name is still found.
    put("C/MANY/Late.Txt");
    ASSERT_EQ(fs.replace_file("C:\\MANY\\File1.Txt", "y"), 0);
    EXPECT_TRUE(fs.exists("C:\\MANY\\late.txt"));
}

// After a miss, the next new name in that folder is answered by the kept listing, which only
// holds while the folder's time is the one it was read at.
TEST_F(PathResolution, ARunOfNewNamesSeesWhatTheHostAddsMeanwhile) {
    put("C/NEW/Old.Txt");
    auto& fs = boot();
    auto& names = fs.internals().host_folders.names();
    ASSERT_FALSE(fs.exists("C:\\NEW\\FIRST.TXT"));
    const uint64_t before = names.scans();
    struct Case {
        const char* host_adds; // below C/NEW, before the lookup; nullptr: nothing
        const char* looked_up;
        bool found;
    } cases[] = {
        {nullptr, "C:\\NEW\\SECOND.TXT", false},
        {"late.txt", "C:\\NEW\\LATE.TXT", true}, // found by the listing alone
        {nullptr, "C:\\NEW\\THIRD.TXT", false},
        {"FOURTH.TXT", "C:\\NEW\\FOURTH.TXT", true},
        {nullptr, "C:\\NEW\\FIFTH.TXT", false},
        {nullptr, "C:\\NEW\\old.txt", true}, // an old name after a miss
    };
    for (const auto& c : cases) {
        if (c.host_adds)
            put(std::string("C/NEW/") + c.host_adds);
        EXPECT_EQ(fs.exists(c.looked_up), c.found) << c.looked_up;
    }
    // Each file the platform makes keeps the listing current: no more readings for those.
    const uint64_t scans = names.scans() - before;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "C:\\NEW\\MADE" + std::to_string(i) + ".TXT";
        ASSERT_FALSE(fs.exists(name));
        ASSERT_EQ(fs.replace_file(name, "x"), 0);
        EXPECT_TRUE(fs.exists(name));
    }
    EXPECT_EQ(names.scans() - before, scans);
}

// Making a folder that is there and kept open is refused at once; once the host has removed,
// moved or replaced it, the folder at that place is what counts.
TEST_F(PathResolution, MakingAFolderThatIsKeptOpen) {
    put("C/DIR/SUB/FIRST.TXT");
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path& sub)> host_does;
        DosError made;
    } cases[] = {
        {"nothing", [](const std::filesystem::path&) {}, DosError::AccessDenied},
        {"removed", [](const std::filesystem::path& sub) { std::filesystem::remove_all(sub); },
         DosError::None},
        {"moved away",
         [](const std::filesystem::path& sub) {
             std::filesystem::rename(sub, sub.parent_path() / "OLD");
         },
         DosError::None},
        {"replaced by a file",
         [](const std::filesystem::path& sub) {
             std::filesystem::remove_all(sub);
             test_support::write_host_file(sub, "x");
         },
         DosError::AccessDenied},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(host("C/DIR"));
        put("C/DIR/SUB/FIRST.TXT");
        auto& fs = boot();
        ASSERT_TRUE(fs.exists("C:\\DIR\\SUB\\FIRST.TXT")) << c.what;
        ASSERT_EQ(fs.make_directory("C:\\DIR"), DosError::AccessDenied) << c.what;
        c.host_does(host("C/DIR/SUB"));
        EXPECT_EQ(fs.make_directory("c:\\dir\\sub"), c.made) << c.what;
        EXPECT_EQ(is_folder("C/DIR/SUB"), c.made == DosError::None || c.what[0] == 'n') << c.what;
    }
}

} // namespace

namespace {

// Folders met on the way are kept open between calls; the host may still move or replace
// them, and then the folder now at that place is the one used.
TEST_F(PathResolution, FoldersReplacedOnTheHostAreSeen) {
    put("C/DIR/SUB/FIRST.TXT");
    auto& fs = boot();
    ASSERT_TRUE(fs.exists("C:\\DIR\\SUB\\FIRST.TXT"));
    std::filesystem::rename(host("C/DIR/SUB"), host("C/DIR/OLD"));
    put("C/DIR/SUB/SECOND.TXT");
    EXPECT_FALSE(fs.exists("C:\\DIR\\SUB\\FIRST.TXT"));
    EXPECT_TRUE(fs.exists("C:\\DIR\\SUB\\SECOND.TXT"));
    std::filesystem::remove_all(host("C/DIR/SUB"));
    EXPECT_FALSE(fs.exists("C:\\DIR\\SUB\\SECOND.TXT"));
    put("C/DIR/SUB/THIRD.TXT");
    EXPECT_TRUE(fs.exists("C:\\DIR\\SUB\\THIRD.TXT"));
    EXPECT_FALSE(fs.exists("C:\\DIR\\SUB\\SECOND.TXT"));
}

} // namespace

namespace {

// What a path names, resolved as the services resolve it, before or without its folders:
// every spelling of a drive's root, "." and ".." from the current directory, padding blanks.
TEST_F(PathResolution, FullPathOfWhatAPathNames) {
    boot("A=floppy absent\nC=fixed\nD=cdrom\n");
    ASSERT_EQ(dos::chdir("C:\\QLX4\\PEND"), 0);
    ASSERT_EQ(dos::chdir("D:\\VISUALS"), 0);
    struct Case {
        const char* path;
        const char* full; // nullptr: fails with ERR_NOENT
    };
    const Case cases[] = {
        {"C:\\", "C:\\"},
        {"C:", "C:\\QLX4\\PEND"},
        {"C:.", "C:\\QLX4\\PEND"},
        {"C:..", "C:\\QLX4"},
        {"C:\\.", "C:\\"},
        {"C:/.", "C:\\"},
        {"C:\\..", "C:\\"},
        {"C:\\..\\..\\WINDOWS", "C:\\WINDOWS"},
        {"\\.", "C:\\"},
        {".", "C:\\QLX4\\PEND"},
        {"..", "C:\\QLX4"},
        {"..\\..\\..", "C:\\"},
        {"C:\\WINDOWS\\..", "C:\\"},
        {"C:\\NOWHERE\\..", "C:\\"},
        {"C:\\NOWHERE\\.\\..\\NEW\\DEEPER", "C:\\NEW\\DEEPER"},
        {"c:\\windows\\system\\", "C:\\WINDOWS\\SYSTEM"},
        {"C:\\WINDOWS  \\SYSTEM ", "C:\\WINDOWS\\SYSTEM"},
        {"C:\\LONGDIRECTORY.NAMES", "C:\\LONGDIRE.NAM"},
        {"D:", "D:\\VISUALS"},
        {"D:..\\Mixed", "D:\\MIXED"},
        {"A:\\SAVE\\..", "A:\\"}, // the disk need not be in its drive
        {"B:\\", nullptr},
        {"1:\\", nullptr},
        {"C:\\A\"B", nullptr},
        {"C:\\A.B.C", nullptr},
        {"\\\\SERVER\\SHARE", nullptr},
    };
    for (const auto& c : cases) {
        char full[128] = "unchanged";
        char* answer = dos::fullpath(full, c.path, sizeof full);
        if (c.full) {
            EXPECT_EQ(answer, full) << c.path;
            EXPECT_STREQ(full, c.full) << c.path;
        } else {
            EXPECT_EQ(answer, nullptr) << c.path;
            EXPECT_EQ(dos::last_error(), dos::ERR_NOENT) << c.path;
        }
    }
    char small[8];
    EXPECT_EQ(dos::fullpath(small, "C:\\WINDOWS", sizeof small), nullptr);
    EXPECT_EQ(dos::last_error(), dos::ERR_RANGE);
    EXPECT_NE(dos::fullpath(small, "C:\\QLX4", sizeof small), nullptr);
    EXPECT_STREQ(small, "C:\\QLX4");
}

} // namespace
