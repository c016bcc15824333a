// A directory no installation may take for its own is told by what its path names on the
// machine, never by its spelling.
#include "common/paths.h"
#include "support/machine_fixture.h"

#include <win16/dos.h>

namespace {

class ReservedDirectory : public test_support::MachineFixture {
  protected:
    void SetUp() override {
        MachineFixture::SetUp();
        put("C/WINDOWS/SYSTEM.INI");
        folder("C/APPS");
    }
};

TEST_F(ReservedDirectory, EverySpellingOfARootOrOfTheWindowsDirectory) {
    boot("A=floppy absent\nC=fixed\nD=cdrom\n");
    ASSERT_EQ(dos::chdir("C:\\APPS"), 0);
    struct Case {
        const char* path;
        bool reserved;
    };
    const Case cases[] = {
        // The root of a drive.
        {"C:\\", true},
        {"C:", false}, // the current directory of C:, here C:\APPS
        {"C:..", true},
        {"C:\\.", true},
        {"C:/.", true},
        {"\\", true},
        {"\\.", true},
        {"..", true},
        {"C:\\..", true},
        {"C:\\QLX4\\..", true}, // C:\QLX4 does not exist
        {"C:\\QLX4\\.\\..", true},
        {"C:\\WINDOWS\\..", true},
        {" C:\\ ", true},
        {"C:\\\\", true},
        {"A:\\", true}, // no disk in the drive
        {"D:\\", true},
        // The Windows directory, what holds it and what lies inside it.
        {"C:\\WINDOWS", true},
        {"c:\\windows\\", true},
        {"C:\\WINDOWS  ", true},
        {"C:\\WINDOWS.", true},
        {"C:\\APPS\\..\\WINDOWS", true},
        {"C:\\WINDOWS\\SYSTEM", true},
        {"C:\\WINDOWS\\QLX4\\DEEPER", true},
        {"..\\WINDOWS\\SYSTEM\\..", true},
        // Directories of their own.
        {".", false},
        {"C:\\QLX4", false},
        {"C:\\QLX4\\", false},
        {"C:\\QLX4\\.", false},
        {"C:\\APPS\\QLX4", false},
        {"QLX4", false},
        {"C:\\WINDOWSX", false},
        {"C:\\WIN", false},
        {"C:\\WINDOWS.OLD", false},
        {"D:\\QLX4", false},
        // Names that reach nothing on this machine.
        {"Q:\\", false},
        {"C:\\A.B.C", false},
        {"\\\\SERVER\\SHARE", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsReservedDirectory(c.path), c.reserved) << c.path;
    EXPECT_FALSE(IsReservedDirectory(nullptr));
}

} // namespace
