// A working directory that names a drive's root or the Windows directory, however it is spelt
// in QLX4.INI, is never backed up, emptied, restored into or removed: the operations refuse
// before their first step, and no file of the user's or of the system goes.
#include "kestrim.h"
#include "program_group_fake.h"
#include "support/machine_fixture.h"

#include <string>

namespace {

using utility_test::GroupCalls;

int no_entry(HINSTANCE, HINSTANCE, LPSTR, int) {
    return 0;
}

// Spellings of C:\, of the Windows directory and of what lies inside it.
const char* const ReservedSpellings[] = {
    "C:\\",
    "C:\\.",
    "C:.",
    ".",
    "..",
    "\\.",
    "C:/.",
    "C:\\..",
    "C:\\WINDOWS\\..",
    "C:\\QLX4\\..",
    "C:\\QLX4\\.\\..",
    "C:\\WINDOWS",
    "c:\\windows\\",
    "C:\\WINDOWS\\SYSTEM",
    "C:\\WINDOWS  ",
    "C:\\\\",
};

class ReservedWorking : public test_support::MachineFixture {
  protected:
    void SetUp() override {
        MachineFixture::SetUp();
        GroupCalls = {};
        m_kernel->modules().add({"KESTRIM", no_entry, nullptr, 0});
        kestrim::hInstance = m_kernel->start_task("KESTRIM", "D:\\KESTRIM.EXE")->instance;
        put("C/WINDOWS/WIN.INI", "[windows]\r\n");
        put("C/WINDOWS/SYSTEM/DRIVER.DRV", "driver");
        put("C/DATA/NOTES.TXT", "the user's own notes");
        put("C/LETTER.TXT", "a letter");
    }
    std::string config_for(const char* working) {
        return std::string("[Install1]\r\nWorking=") + working + "\r\nCDROMDrive=D:\\\r\n";
    }
    void expect_untouched(const std::string& config, const char* working) {
        EXPECT_EQ(get("C/WINDOWS/QLX4.INI"), config) << working;
        EXPECT_EQ(get("C/WINDOWS/WIN.INI"), "[windows]\r\n") << working;
        EXPECT_EQ(get("C/WINDOWS/SYSTEM/DRIVER.DRV"), "driver") << working;
        EXPECT_EQ(get("C/DATA/NOTES.TXT"), "the user's own notes") << working;
        EXPECT_EQ(get("C/LETTER.TXT"), "a letter") << working;
    }
};

TEST_F(ReservedWorking, BackupRestoreAndUninstallRefuseEverySpelling) {
    for (const char* working : ReservedSpellings) {
        ASSERT_EQ(dos::chdir("C:\\"), 0);
        const std::string config = config_for(working);
        put("C/WINDOWS/QLX4.INI", config);

        char target[UtilityPathSize] = "A:\\";
        EXPECT_EQ(kestrim::BackupInstallation(target), 0) << working;
        EXPECT_FALSE(host_exists("A/QLX4.INI")) << working;
        expect_untouched(config, working);

        EXPECT_EQ(kestrim::RemoveInstallation(), 0) << working;
        EXPECT_EQ(GroupCalls.deleted, 0) << working << ": the group stays too";
        expect_untouched(config, working);

        // A backup that records such a working directory restores nothing.
        put("A/QLX4.INI", "[Install1]\r\nWorking=" + std::string(working) + "\r\n");
        put("A/LETTER.TXT", "another letter");
        EXPECT_EQ(kestrim::RestoreInstallation("A:\\"), 0) << working;
        expect_untouched(config, working);
        std::filesystem::remove_all(m_dir / "A");
        std::filesystem::create_directories(m_dir / "A");
    }
}

// The same place reached from a current directory inside the installation.
TEST_F(ReservedWorking, RelativeSpellingsAreTakenFromTheCurrentDirectory) {
    put("C/QLX4/PURCHASE.FIL", "records");
    ASSERT_EQ(dos::chdir("C:\\QLX4"), 0);
    const std::string config = config_for("..");
    put("C/WINDOWS/QLX4.INI", config);
    EXPECT_EQ(kestrim::RemoveInstallation(), 0);
    expect_untouched(config, "..");
    EXPECT_EQ(get("C/QLX4/PURCHASE.FIL"), "records");
}

} // namespace
