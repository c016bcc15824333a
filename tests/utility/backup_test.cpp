// The backup itself, below its dialog: the layout it writes, the targets it takes, the space
// it asks for, and the DATA folder it empties whatever happens next.
#include "kestrim.h"
#include "support/machine_fixture.h"

#include <string>

namespace {

using kestrim::BackupInstallation;

class BackupTest : public test_support::MachineFixture {
  protected:
    void install(const std::string& working) {
        ini = "[Install1]\r\nWorking=" + working + "\r\nCDROMDrive=D:\\\r\n";
        put("C/WINDOWS/QLX4.INI", ini);
    }
    // The installer's working tree with a purchase, a pending order, an empty folder and a
    // scratch file in DATA.
    void make_tree(const std::string& host) {
        put(host + "/PURCHASE.FIL", "records");
        put(host + "/PEND/ORDER1.DAT", "order");
        folder(host + "/PREV");
        put(host + "/DATA/SCRATCH.TMP", "scratch");
    }
    int backup(const char* text) {
        CopyBounded(target, text, sizeof target);
        return BackupInstallation(target);
    }
    std::string ini;
    char target[UtilityPathSize];
};

class BackupOnFloppy : public BackupTest {
  protected:
    std::string drives() override { return "A=floppy " + std::to_string(capacity) + "\n"; }
    uint64_t capacity = 1457664;
};

class BackupOnAlmostFullFloppy : public BackupOnFloppy {
  protected:
    void SetUp() override {
        capacity = uint64_t{488} * 512; // 249856 bytes free: under the 250000 needed
        BackupOnFloppy::SetUp();
    }
};

class BackupOnJustLargeEnoughFloppy : public BackupOnFloppy {
  protected:
    void SetUp() override {
        capacity = uint64_t{489} * 512; // 250368 bytes free
        BackupOnFloppy::SetUp();
    }
};

class BackupWithoutDisk : public BackupTest {
  protected:
    std::string drives() override { return "A=floppy absent\n"; }
};

TEST_F(BackupTest, WritesTheConfigurationFileAndTheWorkingTreeBelowTheTarget) {
    install("C:\\QLX4");
    make_tree("C/QLX4");
    put("C/QLX4/PEND/HIDDEN.DAT", "hidden");
    set_attributes("C:\\QLX4\\PEND\\HIDDEN.DAT", dos::attr::hidden);
    EXPECT_EQ(backup("A:\\"), 1);
    EXPECT_EQ(get("A/QLX4.INI"), ini);
    EXPECT_EQ(get("A/QLX4/PURCHASE.FIL"), "records");
    EXPECT_EQ(get("A/QLX4/PEND/ORDER1.DAT"), "order");
    EXPECT_TRUE(is_folder("A/QLX4/PREV"));
    EXPECT_TRUE(is_folder("A/QLX4/DATA"));
    EXPECT_FALSE(host_exists("A/QLX4/DATA/SCRATCH.TMP"));
    EXPECT_FALSE(host_exists("A/QLX4/PEND/HIDDEN.DAT"));
    // The DATA folder of the working directory is emptied, not removed.
    EXPECT_TRUE(is_folder("C/QLX4/DATA"));
    EXPECT_FALSE(host_exists("C/QLX4/DATA/SCRATCH.TMP"));
}

// A path of the tree that would not fit below the target fails the backup instead of being
// copied under a name cut short.
TEST_F(BackupTest, ATargetThatLeavesTheTreeNoRoomFails) {
    install("C:\\QLX4");
    make_tree("C/QLX4");
    std::string deep = "A:";
    for (int level = 1; level <= 20; ++level)
        deep += "\\DIR000" + std::string(level < 10 ? "0" : "") + std::to_string(level);
    ASSERT_EQ(deep.size(), 182u);
    EXPECT_EQ(backup(deep.c_str()), 0);
    std::string host = "A";
    for (size_t i = 2; i < deep.size(); ++i)
        host += deep[i] == '\\' ? '/' : deep[i];
    EXPECT_FALSE(host_exists(host + "/QLX4.INI"))
        << "a failed backup does not look like a whole one";
    EXPECT_FALSE(host_exists(host + "/QLX4/PURCHASE.FI"));
    EXPECT_FALSE(host_exists(host + "/QLX4/PURCHASE.FIL"));
}

TEST_F(BackupTest, TargetsAreCompletedInPlace) {
    install("C:\\QLX4");
    make_tree("C/QLX4");
    struct Case {
        const char* typed;
        const char* completed;
        const char* tree; // host folder of the copied tree
    };
    const Case cases[] = {
        {"A", "A:\\", "A/QLX4"},
        {"a", "a:\\", "A/QLX4"},
        {"A:", "A:\\", "A/QLX4"},
        {"A:\\SAVE\\QLX", "A:\\SAVE\\QLX", "A/SAVE/QLX/QLX4"},
        {"A:\\OTHER\\", "A:\\OTHER\\", "A/OTHER/QLX4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(backup(c.typed), 1) << c.typed;
        EXPECT_STREQ(target, c.completed) << c.typed;
        EXPECT_EQ(get(std::string(c.tree) + "/PURCHASE.FIL"), "records") << c.typed;
    }
}

TEST_F(BackupTest, RefusedTargetsStillEmptyTheDataFolder) {
    install("C:\\QLX4");
    const char* refused[] = {"", "SAVE", "\\SAVE", "Q:\\"};
    for (const char* typed : refused) {
        make_tree("C/QLX4");
        EXPECT_EQ(backup(typed), 0) << typed;
        EXPECT_FALSE(host_exists("C/QLX4/DATA/SCRATCH.TMP")) << typed;
    }
    EXPECT_FALSE(host_exists("A/QLX4.INI"));
}

TEST_F(BackupTest, WorkingDirectoryBelowTheRootKeepsItsPath) {
    install("C:\\APPS\\QLX4");
    make_tree("C/APPS/QLX4");
    EXPECT_EQ(backup("A:\\"), 1);
    EXPECT_EQ(get("A/APPS/QLX4/PEND/ORDER1.DAT"), "order");
    EXPECT_EQ(get("A/QLX4.INI"), ini);
}

TEST_F(BackupTest, NoInstallationNoBackup) {
    EXPECT_EQ(backup("A:\\"), 0);
    put("C/WINDOWS/QLX4.INI", "[Install1]\r\nWorking=\r\n");
    EXPECT_EQ(backup("A:\\"), 0);
    EXPECT_FALSE(host_exists("A/QLX4.INI"));
}

TEST_F(BackupOnAlmostFullFloppy, LessThanTheThresholdIsRefused) {
    install("C:\\QLX4");
    make_tree("C/QLX4");
    EXPECT_EQ(backup("A:\\"), 0);
    EXPECT_FALSE(host_exists("A/QLX4.INI"));
}

TEST_F(BackupOnJustLargeEnoughFloppy, TheThresholdItselfIsEnough) {
    install("C:\\QLX4");
    make_tree("C/QLX4");
    EXPECT_EQ(backup("A:\\"), 1);
    EXPECT_EQ(get("A/QLX4/PURCHASE.FIL"), "records");
}

TEST_F(BackupOnJustLargeEnoughFloppy, TreeThatFillsTheDiskFails) {
    install("C:\\QLX4");
    make_tree("C/QLX4");
    put("C/QLX4/BIG.DAT", std::string(300000, 'b'));
    EXPECT_EQ(backup("A:\\"), 0);
}

TEST_F(BackupWithoutDisk, DriveThatCannotBeAskedIsRefused) {
    install("C:\\QLX4");
    make_tree("C/QLX4");
    EXPECT_EQ(backup("A:\\"), 0);
}

} // namespace

namespace {

// A folder of the installation whose search fails is no empty folder: the backup fails, and
// the target holds no QLX4.INI that would make it look whole.
TEST_F(BackupTest, AFolderSearchThatFailsFailsTheBackup) {
    install("C:\\QLX4");
    make_tree("C/QLX4");
    m_fs->set_fault_hook([](dos::Service service, std::string_view path) {
        return service == dos::Service::Find && path == "C:\\QLX4\\PEND\\*.*"
                   ? static_cast<dos::DosError>(30)
                   : dos::DosError::None;
    });
    EXPECT_EQ(backup("A:\\"), 0);
    EXPECT_FALSE(host_exists("A/QLX4.INI"));
}

// The configuration file is never copied onto itself, however the target spells the Windows
// directory, and the installed one stays.
TEST_F(BackupTest, ATargetThatIsTheWindowsDirectoryLeavesQlx4IniAlone) {
    ini = "[Install1]\r\nWorking=D:\\QLX4\r\n";
    put("C/WINDOWS/QLX4.INI", ini);
    for (const char* target : {"C:\\WINDOWS", "c:\\windows\\.", "C:\\QLX4\\..\\WINDOWS"}) {
        EXPECT_EQ(backup(target), 0) << target;
        EXPECT_EQ(get("C/WINDOWS/QLX4.INI"), ini) << target;
    }
}

} // namespace
