// The restore itself, below its dialog: the configuration file brought back and adapted to the
// drive the utility runs from, the tree copied into the working directory, and the program
// group made again only where there was no installation.
#include "kestrim.h"
#include "program_group_fake.h"
#include "support/machine_fixture.h"

#include <string>

namespace {

using utility_test::GroupCalls;

using kestrim::RestoreInstallation;

int no_entry(HINSTANCE, HINSTANCE, LPSTR, int) {
    return 0;
}

class RestoreTest : public test_support::MachineFixture {
  protected:
    void SetUp() override {
        MachineFixture::SetUp();
        GroupCalls = {};
        m_kernel->modules().add({"KESTRIM", no_entry, nullptr, 0});
        kestrim::hInstance = m_kernel->start_task("KESTRIM", "D:\\KESTRIM.EXE")->instance;
    }
    // A backup on the floppy of an installation in working, as Backup writes it.
    void make_backup(const std::string& working, const std::string& fonts = "C:\\PSFONTS") {
        put("A/QLX4.INI", "[SetupInfo]\r\nPrinterFonts=" + fonts +
                              "\r\n[Install1]\r\nWorking=" + working +
                              "\r\nCDROMDrive=E:\\\r\n[Settings]\r\nPurchaseFile=" + working +
                              "\\purchase.fil\r\n");
        put("A/QLX4/PURCHASE.FIL", "records");
        put("A/QLX4/PEND/ORDER1.DAT", "order");
        folder("A/QLX4/PREV");
    }
    std::string config(const char* section, const char* key) {
        char value[UtilityPathSize];
        GetPrivateProfileString(section, key, "(none)", value, sizeof value,
                                "C:\\WINDOWS\\QLX4.INI");
        return value;
    }
};

TEST_F(RestoreTest, AfterUninstallBringsBackTheFileTheTreeAndTheGroup) {
    make_backup("C:\\QLX4");
    EXPECT_EQ(RestoreInstallation("A:\\"), 1);
    EXPECT_EQ(config("Install1", "Working"), "C:\\QLX4");
    EXPECT_EQ(config("Install1", "CDROMDrive"), "D:\\");
    EXPECT_EQ(config("SetupInfo", "PrinterFonts"), "C:\\PSFONTS");
    EXPECT_EQ(get("C/QLX4/PURCHASE.FIL"), "records");
    EXPECT_EQ(get("C/QLX4/PEND/ORDER1.DAT"), "order");
    EXPECT_TRUE(is_folder("C/QLX4/PREV"));
    EXPECT_EQ(GroupCalls.recreated, 1);
}

TEST_F(RestoreTest, OverAnInstallationReplacesSameNamesKeepsOthersAndLeavesTheGroup) {
    make_backup("C:\\QLX4");
    put("C/WINDOWS/QLX4.INI", "[Install1]\r\nWorking=C:\\QLX4\r\n");
    put("C/QLX4/PURCHASE.FIL", "older records");
    put("C/QLX4/NEWER.DAT", "kept");
    EXPECT_EQ(RestoreInstallation("A:\\"), 1);
    EXPECT_EQ(get("C/QLX4/PURCHASE.FIL"), "records");
    EXPECT_EQ(get("C/QLX4/NEWER.DAT"), "kept");
    EXPECT_EQ(GroupCalls.recreated, 0);
}

TEST_F(RestoreTest, PathsOnTheUtilitysDriveMoveToTheDefaultsOnC) {
    make_backup("D:\\QLX4", "d:\\PSFONTS");
    EXPECT_EQ(RestoreInstallation("A:\\"), 1);
    EXPECT_EQ(config("Install1", "Working"), "C:\\QLX4");
    EXPECT_EQ(config("Settings", "PurchaseFile"), "C:\\QLX4\\PURCHASE.FIL");
    EXPECT_EQ(config("SetupInfo", "PrinterFonts"), "C:\\PSFONTS");
    EXPECT_EQ(get("C/QLX4/PEND/ORDER1.DAT"), "order");
}

TEST_F(RestoreTest, PathsOnOtherDrivesStay) {
    make_backup("E:\\QLX4", "F:\\FONTS");
    EXPECT_EQ(RestoreInstallation("A:\\"), 0) << "there is no drive E to restore into";
    EXPECT_EQ(config("Install1", "Working"), "E:\\QLX4");
    EXPECT_EQ(config("Settings", "PurchaseFile"), "E:\\QLX4\\purchase.fil");
    EXPECT_EQ(config("SetupInfo", "PrinterFonts"), "F:\\FONTS");
}

TEST_F(RestoreTest, SourcesAreCompletedToADirectory) {
    struct Case {
        const char* source;
        const char* backup; // host folder holding QLX4.INI and the tree
    };
    const Case cases[] = {
        {"a", "A"},
        {"A:", "A"},
        {"A:\\SAVE", "A/SAVE"},
        {"A:\\SAVE\\", "A/SAVE"},
    };
    for (const Case& c : cases) {
        const std::string at = c.backup;
        put(at + "/QLX4.INI", "[Install1]\r\nWorking=C:\\QLX4\r\n");
        put(at + "/QLX4/FROM.DAT", c.source);
        EXPECT_EQ(RestoreInstallation(c.source), 1) << c.source;
        EXPECT_EQ(get("C/QLX4/FROM.DAT"), c.source) << c.source;
        std::filesystem::remove_all(m_dir / at);
    }
}

TEST_F(RestoreTest, EmptySourceLooksInTheCurrentDirectory) {
    put("A/SAVE/QLX4.INI", "[Install1]\r\nWorking=C:\\QLX4\r\n");
    put("A/SAVE/QLX4/FROM.DAT", "current");
    ASSERT_EQ(dos::chdrive(1), 0);
    ASSERT_EQ(dos::chdir("A:\\SAVE"), 0);
    EXPECT_EQ(RestoreInstallation(""), 1);
    EXPECT_EQ(get("C/QLX4/FROM.DAT"), "current");
}

TEST_F(RestoreTest, WorkingDirectoryWithATrailingBackslashRestoresToTheSamePlaces) {
    make_backup("C:\\QLX4\\");
    EXPECT_EQ(RestoreInstallation("A:\\"), 1);
    EXPECT_EQ(get("C/QLX4/PEND/ORDER1.DAT"), "order");
    EXPECT_TRUE(is_folder("C/QLX4/PREV"));
}

TEST_F(RestoreTest, WorkingDirectoryBelowTheRootIsTakenFromTheSamePathInTheBackup) {
    put("A/QLX4.INI", "[Install1]\r\nWorking=C:\\APPS\\QLX4\r\n");
    put("A/APPS/QLX4/PEND/ORDER1.DAT", "order");
    EXPECT_EQ(RestoreInstallation("A:\\"), 1);
    EXPECT_EQ(get("C/APPS/QLX4/PEND/ORDER1.DAT"), "order");
}

// The tree lies on the backup where the backup put it, below the working directory it
// recorded, also when the restore moves the working directory to drive C.
TEST_F(RestoreTest, TheTreeIsTakenFromWhereTheBackupRecordedIt) {
    struct Case {
        const char* module;   // where the utility runs from
        const char* recorded; // the backup's working directory
        const char* tree;     // the tree on the floppy
        const char* restored; // where it comes back
    } cases[] = {
        {"D:\\KESTRIM.EXE", "D:\\APPS\\QLX4", "A/APPS/QLX4", "C/QLX4"},
        {"C:\\UTIL\\KESTRIM.EXE", "C:\\APPS\\QLX4", "A/APPS/QLX4", "C/QLX4"},
        {"D:\\KESTRIM.EXE", "C:\\APPS\\QLX4", "A/APPS/QLX4", "C/APPS/QLX4"},
    };
    for (const Case& c : cases) {
        kestrim::hInstance = m_kernel->start_task("KESTRIM", c.module)->instance;
        put("A/QLX4.INI", std::string("[Install1]\r\nWorking=") + c.recorded + "\r\n");
        put(std::string(c.tree) + "/PEND/ORDER1.DAT", c.recorded);
        EXPECT_EQ(RestoreInstallation("A:\\"), 1) << c.module << " " << c.recorded;
        EXPECT_EQ(get(std::string(c.restored) + "/PEND/ORDER1.DAT"), c.recorded)
            << c.module << " " << c.recorded;
        std::filesystem::remove_all(m_dir / "A");
        std::filesystem::remove_all(m_dir / "C/QLX4");
        std::filesystem::remove_all(m_dir / "C/APPS");
        std::filesystem::create_directories(m_dir / "A");
    }
}

// A backup's folder whose search fails is no empty folder: the restore fails.
TEST_F(RestoreTest, AFolderSearchThatFailsFailsTheRestore) {
    make_backup("C:\\QLX4");
    m_fs->set_fault_hook([](dos::Service service, std::string_view path) {
        return service == dos::Service::Find && path == "A:\\QLX4\\PEND\\*.*"
                   ? static_cast<dos::DosError>(30)
                   : dos::DosError::None;
    });
    EXPECT_EQ(RestoreInstallation("A:\\"), 0);
    EXPECT_FALSE(host_exists("C/QLX4/PEND/ORDER1.DAT"));
}

TEST_F(RestoreTest, BackupWithoutItsTreeBringsBackOnlyTheFile) {
    put("A/QLX4.INI", "[Install1]\r\nWorking=C:\\QLX4\r\n");
    EXPECT_EQ(RestoreInstallation("A:\\"), 1);
    EXPECT_EQ(config("Install1", "CDROMDrive"), "D:\\");
    EXPECT_FALSE(host_exists("C/QLX4"));
}

TEST_F(RestoreTest, Failures) {
    // No QLX4.INI at the source: nothing changes on the disk.
    EXPECT_EQ(RestoreInstallation("A:\\"), 0);
    EXPECT_FALSE(host_exists("C/WINDOWS/QLX4.INI"));
    // The Windows directory itself: a file is never copied onto itself.
    put("C/WINDOWS/QLX4.INI", "[Install1]\r\nWorking=C:\\QLX4\r\n");
    EXPECT_EQ(RestoreInstallation("c:\\windows"), 0);
    // A restored file without a working directory.
    put("A/QLX4.INI", "[Install1]\r\nCDROMDrive=D:\\\r\n");
    EXPECT_EQ(RestoreInstallation("A:\\"), 0);
    EXPECT_EQ(config("Install1", "CDROMDrive"), "D:\\");
    // A file of the tree that cannot be written keeps what it held.
    make_backup("C:\\QLX4");
    put("C/QLX4/PURCHASE.FIL", "installed");
    m_fs->set_fault_hook([](dos::Service service, std::string_view path) {
        return service == dos::Service::Write && path == "C:\\QLX4\\PURCHASE.FIL"
                   ? dos::DosError::DiskFull
                   : dos::DosError::None;
    });
    EXPECT_EQ(RestoreInstallation("A:\\"), 0);
    EXPECT_EQ(get("C/QLX4/PURCHASE.FIL"), "installed");
}

// A read-only file left by an uninstall is the installation's: the restore replaces it, and
// it keeps its attributes, since the copy carries none over.
TEST_F(RestoreTest, ReadOnlyFilesOfTheInstallationAreReplacedAndKeepTheirAttributes) {
    make_backup("C:\\QLX4");
    put("C/QLX4/PURCHASE.FIL", "left behind");
    set_attributes("C:\\QLX4\\PURCHASE.FIL", dos::attr::read_only | dos::attr::archive);
    EXPECT_EQ(RestoreInstallation("A:\\"), 1);
    EXPECT_EQ(get("C/QLX4/PURCHASE.FIL"), get("A/QLX4/PURCHASE.FIL"));
    auto info = m_fs->stat("C:\\QLX4\\PURCHASE.FIL", nullptr);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->attributes, dos::attr::read_only | dos::attr::archive);
}

} // namespace
