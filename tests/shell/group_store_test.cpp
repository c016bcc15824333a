// Program Manager's groups on a machine: written after a change, read back at the next
// start, listed for the launcher; old files go with their groups, and a full disk never
// leaves a torn group file.
#include "app/group_listing.h"
#include "shell/group_store.h"
#include "support/machine_fixture.h"
#include "win16/dos.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

using test_support::MachineFixture;

// Tests feed Program Manager command strings to an in-memory shell::ProgramGroups, save it, then
// look at the files on the machine's disk or load them afresh and compare. The groups and the file
// names of the last save carry over from one run() to the next, so a second run() is a change to
// what the first one wrote. A test that starts from files it has put there itself loads the groups
// and takes their file names before calling run(). Tests of a failing save call execute() and
// save_groups() themselves, as run() insists on success.
class GroupStoreTest : public MachineFixture {
  protected:
    shell::ProgramGroups groups;
    // The file names as of the last save or load. After a deletion this still holds the name of
    // the group's file, while groups no longer holds the group.
    std::vector<std::string> saved;

    // A failed ASSERT here returns from this helper only: the test goes on, with saved still
    // describing the last save that worked.
    void run(const char* commands) {
        auto result = groups.execute(commands);
        ASSERT_TRUE(result.ok) << commands << ": " << result.reason;
        ASSERT_TRUE(progman::save_groups(groups, saved));
        saved = progman::group_file_names(groups);
    }
};

TEST_F(GroupStoreTest, GroupsWrittenAreReadBackInOrder) {
    // The items leave out different arguments: the second has no icon file or index but a position
    // of 10,20; the third has blanks around its title, no position, a working directory and a 1
    // for starting minimised.
    run("[CreateGroup(\"Quillex\")][AddItem(D:\\QLX.EXE,Korvu Purchaser)]"
        "[AddItem(D:\\FREE\\PC\\README.WRI,Instructions,,,10,20)][CreateGroup(Tools)]"
        "[AddItem(C:\\EDIT.EXE, Edit , ,0,,,C:\\WORK,0,1)][ShowGroup(Tools,2)]");
    EXPECT_TRUE(host_exists("C/WINDOWS/QUILLEX.GRP"));
    EXPECT_TRUE(host_exists("C/WINDOWS/TOOLS.GRP"));
    // One search over both lines checks the numbering from 1, the order and the CRLF ends
    // together.
    EXPECT_NE(get("C/WINDOWS/PROGMAN.INI").find("Group1=QUILLEX.GRP\r\nGroup2=TOOLS.GRP\r\n"),
              std::string::npos)
        << get("C/WINDOWS/PROGMAN.INI");

    std::vector<std::string> problems;
    shell::ProgramGroups loaded = progman::load_groups(&problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(loaded.groups(), groups.groups());
}

TEST_F(GroupStoreTest, DeletedGroupTakesItsFileAndOtherSectionsStay) {
    // Written before the first save, so both saves have to carry the section through.
    put("C/WINDOWS/PROGMAN.INI", "[Settings]\r\nWindow=1 2 3 4\r\n");
    run("[CreateGroup(A)][AddItem(A.EXE)][CreateGroup(B)][AddItem(B.EXE)]");
    run("[DeleteGroup(A)]");
    EXPECT_FALSE(host_exists("C/WINDOWS/A.GRP"));
    EXPECT_TRUE(host_exists("C/WINDOWS/B.GRP"));
    const std::string ini = get("C/WINDOWS/PROGMAN.INI");
    EXPECT_NE(ini.find("[Settings]\r\nWindow=1 2 3 4\r\n"), std::string::npos) << ini;
    // B was Group2 until A went; the list is numbered again from 1, and no old Group2 line may
    // stay behind.
    EXPECT_NE(ini.find("Group1=B.GRP"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("Group2"), std::string::npos) << ini;
    ASSERT_EQ(progman::load_groups(nullptr).groups().size(), 1u);
}

TEST_F(GroupStoreTest, GroupFileNamedByAPathIsWrittenThere) {
    put("C/GROUPS/.keep", "");
    run("[CreateGroup(Mine,C:\\GROUPS\\MINE.GRP)][AddItem(X.EXE)]");
    EXPECT_TRUE(host_exists("C/GROUPS/MINE.GRP"));
    // The group is found whatever the case of its name, and its file name keeps the whole path.
    EXPECT_EQ(progman::load_groups(nullptr).find("mine")->file_name, "C:\\GROUPS\\MINE.GRP");
}

TEST_F(GroupStoreTest, UnreadableGroupFilesAreLeftOutWithAReason) {
    run("[CreateGroup(Good)][AddItem(G.EXE)][CreateGroup(Gone)][CreateGroup(Bad)]");
    // Removed behind the store's back, so PROGMAN.INI still lists it.
    std::filesystem::remove(m_dir / "C/WINDOWS/GONE.GRP");
    put("C/WINDOWS/BAD.GRP", "not a group file\r\n");
    std::vector<std::string> problems;
    shell::ProgramGroups loaded = progman::load_groups(&problems);
    ASSERT_EQ(loaded.groups().size(), 1u);
    EXPECT_EQ(loaded.groups()[0].name, "Good");
    ASSERT_EQ(problems.size(), 2u);
    // Problems come in the order of the list, GONE.GRP before BAD.GRP; rfind from position 0 tests
    // that each text begins with the file's name.
    EXPECT_EQ(problems[0].rfind("GONE.GRP", 0), 0u) << problems[0];
    EXPECT_EQ(problems[1].rfind("BAD.GRP", 0), 0u) << problems[1];
}

// A group file that cannot be read this time is the user's still: it stays listed through
// later changes, its file is left alone, and no new group takes its name.
TEST_F(GroupStoreTest, AGroupThatCannotBeReadStaysListedAndItsNameTaken) {
    run("[CreateGroup(Good)][AddItem(G.EXE)][CreateGroup(Odd)][AddItem(O.EXE)]");
    put("C/WINDOWS/ODD.GRP", "[Group]\r\nName=Odd\r\nWindow=sideways\r\n");
    // Loading as the next start would leaves only Good in memory, though PROGMAN.INI lists two
    // files.
    groups = progman::load_groups(nullptr);
    saved = progman::group_file_names(groups);
    ASSERT_EQ(groups.groups().size(), 1u);
    run("[CreateGroup(Odd)][AddItem(NEW.EXE)]");
    // No loaded group is called Odd, so the name can be used again, but ODD.GRP is taken and the
    // new file gets a number.
    EXPECT_EQ(groups.find("Odd")->file_name, "ODD1.GRP");
    EXPECT_EQ(get("C/WINDOWS/ODD.GRP"), "[Group]\r\nName=Odd\r\nWindow=sideways\r\n");
    const std::string ini = get("C/WINDOWS/PROGMAN.INI");
    // The unreadable file was Group2; it now follows the groups that were loaded, as Group3.
    EXPECT_NE(ini.find("Group1=GOOD.GRP\r\nGroup2=ODD1.GRP\r\nGroup3=ODD.GRP\r\n"),
              std::string::npos)
        << ini;
}

// A group that did not change is not written again: one the user made read-only does not
// make every later command fail.
TEST_F(GroupStoreTest, AGroupThatDidNotChangeIsNotWrittenAgain) {
    run("[CreateGroup(Main)][AddItem(M.EXE)]");
    std::filesystem::permissions(m_dir / "C/WINDOWS/MAIN.GRP", std::filesystem::perms::owner_read);
    // If this save wrote MAIN.GRP again, the read-only file would make it fail inside run().
    run("[CreateGroup(Quillex)][AddItem(D:\\QLX.EXE)]");
    EXPECT_TRUE(host_exists("C/WINDOWS/QUILLEX.GRP"));
}

// Nor is one the user wrote in a form of their own, with keys left out and LF line ends.
TEST_F(GroupStoreTest, AGroupFileInAFormOfItsOwnIsLeftAsItIs) {
    const std::string own = "[Group]\nName=Tools\n[Item1]\nCommand=C:\\EDIT.EXE\nTitle=Edit\n";
    put("C/WINDOWS/TOOLS.GRP", own);
    put("C/WINDOWS/PROGMAN.INI", "[Groups]\r\nGroup1=TOOLS.GRP\r\n");
    groups = progman::load_groups(nullptr);
    saved = progman::group_file_names(groups);
    run("[CreateGroup(Quillex)][AddItem(D:\\QLX.EXE)]");
    // Compared byte for byte: a rewrite would show even if the group meant the same.
    EXPECT_EQ(get("C/WINDOWS/TOOLS.GRP"), own);
    EXPECT_EQ(progman::load_groups(nullptr).groups().size(), 2u);
}

TEST_F(GroupStoreTest, NoProgmanIniMeansNoGroups) {
    EXPECT_TRUE(progman::load_groups(nullptr).groups().empty());
}

class FullDiskGroupStoreTest : public GroupStoreTest {
  protected:
    std::string drives() override { return "C=fixed 16384\n"; }
};

TEST_F(FullDiskGroupStoreTest, AGroupThatDoesNotFitLeavesTheOldFile) {
    put("C/FILLER.BIN", std::string(9000, 'x'));
    run("[CreateGroup(Big)][AddItem(FIRST.EXE,First)]");
    const std::string before = get("C/WINDOWS/BIG.GRP");
    // Each item's command and title come to at least 106 characters, so the 49 add 5272 before any
    // key names, on a disk where the filler already takes 9000 bytes.
    std::string many = "[ShowGroup(Big,1)]";
    for (int i = 0; i < 49; ++i)
        many += "[AddItem(C:\\A_RATHER_LONG_DIRECTORY_NAME\\AND_ANOTHER_ONE\\PROGRAM" +
                std::to_string(i) + ".EXE,A title long enough to fill the disk quickly " +
                std::to_string(i) + ")]";
    ASSERT_TRUE(groups.execute(many).ok);
    EXPECT_FALSE(progman::save_groups(groups, saved));
    EXPECT_EQ(get("C/WINDOWS/BIG.GRP"), before);
    EXPECT_FALSE(host_exists("C/WINDOWS/PROGMAN.$$$"));
    // Memory holds 50 items by now; the disk must still give the one saved first.
    ASSERT_EQ(progman::load_groups(nullptr).find("Big")->items.size(), 1u);
}

// A save that fails leaves Program Manager's files as they were: PROGMAN.INI's bytes, and
// every group it lists with its file, so that the next start finds the groups of before; a
// new group's file is not left behind.
struct FailedSave {
    const char* name;
    const char* command;
    int free_clusters; // left on the disk before the save; -1: the disk is not filled
    bool read_only_ini;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the struct's
// bytes.
void PrintTo(const FailedSave& c, std::ostream* out) {
    *out << c.name;
}

class FailedSaveTest : public FullDiskGroupStoreTest,
                       public ::testing::WithParamInterface<FailedSave> {};

TEST_P(FailedSaveTest, LeavesTheFilesAsTheyWere) {
    const FailedSave& c = GetParam();
    // A list that one more group takes past its 512-byte cluster.
    const std::string ini = "[Settings]\r\nWindow=" + std::string(435, '1') +
                            "\r\n[Groups]\r\nGroup1=OLD.GRP\r\n\r\n[Other]\r\nKey=1\r\n";
    // One more line, "Group2=NEW.GRP" with its CRLF, is 16 bytes: 500 + 16 = 516, which needs a
    // second cluster.
    ASSERT_EQ(ini.size(), 500u);
    put("C/WINDOWS/PROGMAN.INI", ini);
    put("C/WINDOWS/OLD.GRP", "[Group]\r\nName=Old\r\n[Item1]\r\nCommand=OLD.EXE\r\n");
    groups = progman::load_groups(nullptr);
    saved = progman::group_file_names(groups);
    const std::vector<shell::ProgramGroup> before = groups.groups();
    ASSERT_EQ(before.size(), 1u);
    if (c.read_only_ini)
        std::filesystem::permissions(m_dir / "C/WINDOWS/PROGMAN.INI",
                                     std::filesystem::perms::owner_read);
    if (c.free_clusters >= 0) {
        dos::diskfree_t space{};
        // Drive 3 is C:. The space is measured once both files are in place, so the filler leaves
        // exactly free_clusters free.
        ASSERT_EQ(dos::getdiskfree(3, &space), 0u);
        const unsigned cluster = space.sectors_per_cluster * space.bytes_per_sector;
        ASSERT_EQ(cluster, 512u);
        const std::string filler((space.avail_clusters - c.free_clusters) * cluster, 'x');
        const int handle = dos::open("C:\\FILLER.BIN", dos::OPEN_WRITE | dos::OPEN_CREATE);
        // DOS reports a full disk as a short count rather than an error, so the count itself is
        // compared.
        ASSERT_EQ(dos::write(handle, filler.data(), static_cast<unsigned>(filler.size())),
                  static_cast<int>(filler.size()));
        ASSERT_EQ(dos::close(handle), 0);
    }

    ASSERT_TRUE(groups.execute(c.command).ok) << c.command;
    EXPECT_FALSE(progman::save_groups(groups, saved)) << "it cannot be saved";
    EXPECT_EQ(get("C/WINDOWS/PROGMAN.INI"), ini);
    std::vector<std::string> problems;
    EXPECT_EQ(progman::load_groups(&problems).groups(), before);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_FALSE(host_exists("C/WINDOWS/NEW.GRP")) << "a file no list names";
}

// With one cluster free, the new group's file can take it and leave none for the longer
// PROGMAN.INI; with none free, the group file itself has no room. In the deletion the disk has
// room but the list cannot be rewritten, so OLD.GRP has to stay with it. The names become part of
// the test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    GroupStore, FailedSaveTest,
    ::testing::Values(FailedSave{"IniNoLongerFits", "[CreateGroup(New)]", 1, false},
                      FailedSave{"NewGroupFileDoesNotFit", "[CreateGroup(New)]", 0, false},
                      FailedSave{"IniReadOnlyForADeletion", "[DeleteGroup(Old)]", -1, true}),
    [](const ::testing::TestParamInfo<FailedSave>& info) { return std::string(info.param.name); });

TEST_F(GroupStoreTest, PrintGroupsListsGroupsAndItemsForTheLauncher) {
    run("[CreateGroup(Quillex)][AddItem(D:\\QLX.EXE,Korvu Purchaser)]"
        "[AddItem(D:\\KESTRIM.EXE,Backup or Remove QLX)][CreateGroup(\"Caf\xE9\")]");
    std::ostringstream out;
    std::string error;
    ASSERT_EQ(launcher::print_groups(m_dir.string(), out, &error), 0) << error;
    // Groups stand at the margin, items below them after a tab as title, tab, command. The name's
    // single code page byte E9 comes out as UTF-8, C3 A9.
    EXPECT_EQ(out.str(), "Quillex\n"
                         "\tKorvu Purchaser\tD:\\QLX.EXE\n"
                         "\tBackup or Remove QLX\tD:\\KESTRIM.EXE\n"
                         "Caf\xC3\xA9\n");
}

TEST_F(GroupStoreTest, PrintGroupsSaysWhichGroupFilesCannotBeRead) {
    run("[CreateGroup(Good)][AddItem(G.EXE,Good one)][CreateGroup(Bad)]");
    put("C/WINDOWS/BAD.GRP", "junk\r\n");
    std::ostringstream out;
    std::string error;
    // The result is 1 although the readable group is still listed in full; the reason goes to
    // error, not into the listing.
    EXPECT_EQ(launcher::print_groups(m_dir.string(), out, &error), 1);
    EXPECT_EQ(out.str(), "Good\n\tGood one\tG.EXE\n");
    EXPECT_NE(error.find("BAD.GRP"), std::string::npos) << error;
}

// Needs no fixture, as there is no machine: a failure to open gives a reason and prints nothing.
TEST(PrintGroups, MachineThatCannotBeOpenedIsAnError) {
    std::ostringstream out;
    std::string error;
    EXPECT_EQ(launcher::print_groups("/nonexistent/quillex-machine", out, &error), 1);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(out.str().empty());
}

} // namespace
