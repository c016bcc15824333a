// The removal itself, below its dialog: what goes, what stays, and the answer that follows
// the program group's.
#include "kestrim.h"
#include "program_group_fake.h"
#include "support/machine_fixture.h"

namespace {

using kestrim::RemoveInstallation;
using utility_test::GroupCalls;

// Each test starts with an installation that the configuration file describes: a working tree with
// a nested folder and an empty one, and a fonts folder named there but lying outside that tree.
class UninstallTest : public test_support::MachineFixture {
  protected:
    void SetUp() override {
        MachineFixture::SetUp();
        // The record is shared by the tests, so a count or a prepared answer left by one would
        // reach the next.
        GroupCalls = {};
        put("C/WINDOWS/QLX4.INI",
            "[SetupInfo]\r\nPrinterFonts=C:\\PSFONTS\r\n[Install1]\r\nWorking=C:\\QLX4\r\n");
        put("C/QLX4/PURCHASE.FIL", "records");
        put("C/QLX4/PEND/ORDER1.DAT", "order");
        put("C/QLX4/PEND/OLD/ORDER0.DAT", "old order");
        folder("C/QLX4/PREV");
        put("C/PSFONTS/AFM/FONT.AFM", "metrics");
    }
};

TEST_F(UninstallTest, RemovesTheFileTheTreeAndTheGroupButNotThePrinterFonts) {
    EXPECT_EQ(RemoveInstallation(), 1);
    EXPECT_FALSE(host_exists("C/WINDOWS/QLX4.INI"));
    EXPECT_FALSE(host_exists("C/QLX4"));
    EXPECT_EQ(GroupCalls.deleted, 1);
    EXPECT_EQ(get("C/PSFONTS/AFM/FONT.AFM"), "metrics");
}

TEST_F(UninstallTest, AnswerFollowsTheGroupsDeletion) {
    struct Case {
        int group_answer;
        int answer;
    };
    const Case cases[] = {{0, 1}, {-1, 0}, {1, 0}}; // deleted, refused, no Program Manager
    for (const Case& c : cases) {
        // The first row already removes the tree, so the later rows run with a Working folder that
        // is gone. The file is written anew for each row, so its removal is shown for a refused
        // group as well.
        put("C/WINDOWS/QLX4.INI", "[Install1]\r\nWorking=C:\\QLX4\r\n");
        GroupCalls.delete_answer = c.group_answer;
        EXPECT_EQ(RemoveInstallation(), c.answer) << c.group_answer;
        EXPECT_FALSE(host_exists("C/WINDOWS/QLX4.INI")) << c.group_answer;
    }
}

// Leftovers do not change the answer, which stays 1. PEND stays because of LOCKED.DAT, but its
// other file and its subfolder OLD still go.
TEST_F(UninstallTest, WhatCannotBeDeletedStaysWithTheFoldersThatHoldIt) {
    put("C/QLX4/PEND/LOCKED.DAT", "locked");
    set_attributes("C:\\QLX4\\PEND\\LOCKED.DAT", dos::attr::read_only);
    put("C/QLX4/PREV/HIDDEN.DAT", "hidden");
    set_attributes("C:\\QLX4\\PREV\\HIDDEN.DAT", dos::attr::hidden);
    EXPECT_EQ(RemoveInstallation(), 1);
    EXPECT_FALSE(host_exists("C/WINDOWS/QLX4.INI"));
    EXPECT_TRUE(host_exists("C/QLX4/PEND/LOCKED.DAT"));
    EXPECT_TRUE(host_exists("C/QLX4/PREV/HIDDEN.DAT"));
    EXPECT_FALSE(host_exists("C/QLX4/PURCHASE.FIL"));
    EXPECT_FALSE(host_exists("C/QLX4/PEND/ORDER1.DAT"));
    EXPECT_FALSE(host_exists("C/QLX4/PEND/OLD"));
}

// DOS does not remove a folder that is a drive's current directory, so OLD, and with it PEND and
// QLX4, could stay behind here.
TEST_F(UninstallTest, CurrentDirectoryInsideTheWorkingDirectoryDoesNotKeepIt) {
    ASSERT_EQ(dos::chdir("C:\\QLX4\\PEND\\OLD"), 0);
    EXPECT_EQ(RemoveInstallation(), 1);
    EXPECT_FALSE(host_exists("C/QLX4"));
}

// The archive bit alone is enough to keep the folder and its content, while its neighbour PEND is
// removed.
TEST_F(UninstallTest, FolderWithExtraAttributesIsNotEnteredAndStays) {
    put("C/QLX4/ARCHIVED/KEPT.DAT", "kept");
    set_attributes("C:\\QLX4\\ARCHIVED", dos::attr::archive);
    EXPECT_EQ(RemoveInstallation(), 1);
    EXPECT_TRUE(host_exists("C/QLX4/ARCHIVED/KEPT.DAT"));
    EXPECT_FALSE(host_exists("C/QLX4/PEND"));
}

} // namespace
