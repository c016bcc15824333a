// The whole-file services the kernel's profile files and the program loader use.
#include "support/machine_fixture.h"

#include "win16/dos.h"

namespace {

using dos::DosError;
using test_support::BareMachineFixture;

// Reads and replaces complete files by DOS path through the FileSystem that boot returns, with
// put, get and listing as the view from the host. read_file and replace_file report plain integer
// codes, 0 for success, while set_attributes and host_path use DosError, so the failure table
// converts with to_int. The last two tests cover how a DOS path maps to a host path and which file
// system is current.
class WholeFiles : public BareMachineFixture {};

TEST_F(WholeFiles, ReadAndReplace) {
    put("C/WINDOWS/qlx4.ini", "[Settings]\r\nLanguage=0\r\n");
    auto& fs = boot();
    int error = -1;
    EXPECT_EQ(fs.read_file("C:\\WINDOWS\\QLX4.INI", &error), "[Settings]\r\nLanguage=0\r\n");
    EXPECT_EQ(error, 0);
    // The length is given because the leading NUL would otherwise end the literal at once. CR LF
    // and 0x1A must come back as they are: these calls translate nothing.
    std::string binary("\0\x01\r\n\x1A\xFF", 6);
    ASSERT_EQ(fs.replace_file("C:\\WINDOWS\\QLX4.INI", binary), 0);
    EXPECT_EQ(fs.read_file("c:\\windows\\qlx4.ini", nullptr), binary);
    // The file keeps its host name and its hidden bit, and gains the archive bit.
    ASSERT_EQ(fs.set_attributes("C:\\WINDOWS\\QLX4.INI", dos::attr::hidden), DosError::None);
    ASSERT_EQ(fs.replace_file("C:\\WINDOWS\\QLX4.INI", "new"), 0);
    EXPECT_EQ(listing("C/WINDOWS"), std::vector<std::string>{"qlx4.ini"});
    EXPECT_EQ(get("C/WINDOWS/qlx4.ini"), "new");
    EXPECT_EQ(fs.stat("C:\\WINDOWS\\QLX4.INI", nullptr)->attributes,
              dos::attr::hidden | dos::attr::archive);
    ASSERT_EQ(fs.replace_file("C:\\WINDOWS\\PROGMAN.INI", ""), 0);
    EXPECT_EQ(listing("C/WINDOWS"), (std::vector<std::string>{"PROGMAN.INI", "qlx4.ini"}));
    EXPECT_TRUE(fs.exists("C:\\WINDOWS\\progman.ini"));
    EXPECT_TRUE(fs.exists("C:\\WINDOWS"));
    EXPECT_FALSE(fs.exists("C:\\WINDOWS\\NONE.INI"));
}

TEST_F(WholeFiles, Failures) {
    put("C/WINDOWS/SYSTEM.INI", "x");
    auto& fs = boot("A=floppy absent\nC=fixed\nD=cdrom\n");
    struct Case {
        const char* path;
        DosError read;
        DosError replace;
    };
    // Replacing a missing file makes it, but a missing folder is not made. D is a CD, so writing
    // is denied even where the name is free; A is configured as absent, and B is not configured at
    // all.
    const Case cases[] = {
        {"C:\\WINDOWS\\MISSING.INI", DosError::FileNotFound, DosError::None},
        {"C:\\NODIR\\X.INI", DosError::PathNotFound, DosError::PathNotFound},
        {"C:\\WINDOWS", DosError::AccessDenied, DosError::AccessDenied},
        {"C:\\", DosError::AccessDenied, DosError::AccessDenied},
        {"D:\\X.INI", DosError::FileNotFound, DosError::AccessDenied},
        {"A:\\X.INI", DosError::NotReady, DosError::NotReady},
        {"B:\\X.INI", DosError::InvalidDrive, DosError::InvalidDrive},
    };
    for (const auto& c : cases) {
        int error = 0;
        // The read must come first: replace_file creates MISSING.INI, and a read after it would
        // succeed.
        EXPECT_EQ(fs.read_file(c.path, &error), std::nullopt) << c.path;
        EXPECT_EQ(error, dos::to_int(c.read)) << c.path;
        EXPECT_EQ(fs.replace_file(c.path, "y"), dos::to_int(c.replace)) << c.path;
    }
    EXPECT_EQ(get("C/WINDOWS/SYSTEM.INI"), "x");
}

// The launcher's resolver answers host paths inside the drive folder only.
TEST_F(WholeFiles, HostPathsForTheLauncher) {
    put("D/install.exe", "QUILLEX PROGRAM INSTALL\r\n");
    auto& fs = boot();
    EXPECT_EQ(fs.host_path("D:\\INSTALL.EXE", nullptr), host("D/install.exe").string());
    EXPECT_EQ(fs.host_path("D:\\", nullptr), host("D").string());
    // A name that does not exist yet keeps the spelling asked for, provided its folder exists;
    // INSTALL.EXE above took the host's lower case.
    EXPECT_EQ(fs.host_path("D:\\NEW.EXE", nullptr), host("D/NEW.EXE").string());
    DosError error = DosError::None;
    EXPECT_EQ(fs.host_path("D:\\NODIR\\X.EXE", &error), std::nullopt);
    EXPECT_EQ(error, DosError::PathNotFound);
    EXPECT_EQ(fs.host_path("NUL", &error), std::nullopt);
    EXPECT_EQ(fs.full_path("d:\\install.exe", nullptr), "D:\\INSTALL.EXE");
}

// Scopes nest: the inner file system serves until its scope ends, then the outer one again.
TEST_F(WholeFiles, CurrentInstanceIsScoped) {
    put("C/WHICH.TXT", "outer");
    auto& outer = boot();
    EXPECT_EQ(&dos::fs(), &outer);
    {
        auto config = base::load_machine_config(m_dir.string(), nullptr);
        // Both file systems now serve C:\WHICH.TXT from different host folders, so the text read
        // shows which one answered.
        config->drive('C').host_folder = host("D").string();
        put("D/WHICH.TXT", "inner");
        dos::FileSystem inner(*config);
        // Declared after inner, the scope is destroyed before it, so the outer file system is
        // current again before inner goes.
        dos::ScopedFileSystem scope(inner);
        EXPECT_EQ(dos::current_fs(), &inner);
        dos::FILE* stream = dos::fopen("C:\\WHICH.TXT", "r");
        ASSERT_NE(stream, nullptr);
        char text[8] = {};
        EXPECT_NE(dos::fgets(text, sizeof text, stream), nullptr);
        EXPECT_STREQ(text, "inner"); // a stream left open goes with its file system
    }
    EXPECT_EQ(dos::current_fs(), &outer);
    EXPECT_EQ(dos::fs().read_file("C:\\WHICH.TXT", nullptr), "outer");
}

} // namespace
