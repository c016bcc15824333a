// The tree walk: the order of its actions, which entries it passes over, how an action stops
// it; and, beside it, which folders EmptyDirectory enters that the walk does not.
#include "kestrim.h"
#include "support/machine_fixture.h"

#include <string>
#include <vector>

namespace {

using kestrim::WalkTree;

// Every action of a walk, in order: "file C:\..." or "folder C:\...".
std::vector<std::string> Actions;
int StopAt = -1; // the action, counted from 0, that answers 7

int Record(const char* kind, const char* path, const char* context) {
    std::string line = std::string(kind) + " " + path;
    if (context != nullptr)
        line += std::string(" [") + context + "]";
    Actions.push_back(line);
    return static_cast<int>(Actions.size()) - 1 == StopAt ? 7 : 0;
}
int FileAction(const char* path, const char* context) {
    return Record("file", path, context);
}
int FolderAction(const char* path, const char* context) {
    return Record("folder", path, context);
}

class TreeWalkerTest : public test_support::MachineFixture {
  protected:
    void SetUp() override {
        MachineFixture::SetUp();
        Actions.clear();
        StopAt = -1;
    }
    // The installer's working tree: a purchase file, a pending order and an empty folder.
    void MakeWorkingTree() {
        put("C/QLX4/PURCHASE.FIL", "records");
        put("C/QLX4/PEND/ORDER1.DAT", "order");
        folder("C/QLX4/PREV");
    }
};

TEST_F(TreeWalkerTest, FilesFirstThenEachFolderDepthFirstWithItsActionAfterItsContent) {
    MakeWorkingTree();
    put("C/QLX4/PEND/OLD/ORDER0.DAT", "old order");
    EXPECT_EQ(WalkTree("C:\\QLX4", "*.*", FileAction, "f", FolderAction, "d"), 0);
    const std::vector<std::string> expected = {
        "file C:\\QLX4\\PURCHASE.FIL [f]",
        "file C:\\QLX4\\PEND\\ORDER1.DAT [f]",
        "file C:\\QLX4\\PEND\\OLD\\ORDER0.DAT [f]",
        "folder C:\\QLX4\\PEND\\OLD [d]",
        "folder C:\\QLX4\\PEND [d]",
        "folder C:\\QLX4\\PREV [d]",
    };
    EXPECT_EQ(Actions, expected);
}

TEST_F(TreeWalkerTest, RootWithTrailingBackslashGivesTheSamePaths) {
    MakeWorkingTree();
    EXPECT_EQ(WalkTree("C:\\QLX4\\", "*.*", FileAction, nullptr, nullptr, nullptr), 0);
    const std::vector<std::string> expected = {"file C:\\QLX4\\PURCHASE.FIL",
                                               "file C:\\QLX4\\PEND\\ORDER1.DAT"};
    EXPECT_EQ(Actions, expected);
}

TEST_F(TreeWalkerTest, PatternChoosesFilesButEveryFolderIsEntered) {
    MakeWorkingTree();
    put("C/QLX4/PREV/ORDER2.DAT", "order");
    EXPECT_EQ(WalkTree("C:\\QLX4", "*.DAT", FileAction, nullptr, FolderAction, nullptr), 0);
    const std::vector<std::string> expected = {
        "file C:\\QLX4\\PEND\\ORDER1.DAT", "folder C:\\QLX4\\PEND",
        "file C:\\QLX4\\PREV\\ORDER2.DAT", "folder C:\\QLX4\\PREV"};
    EXPECT_EQ(Actions, expected);
}

TEST_F(TreeWalkerTest, WithoutFileActionOnlyFoldersAreReported) {
    MakeWorkingTree();
    EXPECT_EQ(WalkTree("C:\\QLX4", "*.*", nullptr, nullptr, FolderAction, nullptr), 0);
    const std::vector<std::string> expected = {"folder C:\\QLX4\\PEND", "folder C:\\QLX4\\PREV"};
    EXPECT_EQ(Actions, expected);
}

TEST_F(TreeWalkerTest, ActionThatAnswersNonZeroEndsTheWalkAndItsAnswerComesUp) {
    struct Case {
        int stop_at;
        const char* last_action;
    };
    const Case cases[] = {
        {0, "file C:\\QLX4\\PURCHASE.FIL"},
        {1, "file C:\\QLX4\\PEND\\ORDER1.DAT"}, // from a level below: no folder action follows
        {2, "folder C:\\QLX4\\PEND"},
    };
    for (const Case& c : cases) {
        Actions.clear();
        StopAt = c.stop_at;
        MakeWorkingTree();
        EXPECT_EQ(WalkTree("C:\\QLX4", "*.*", FileAction, nullptr, FolderAction, nullptr), 7)
            << "stop at " << c.stop_at;
        ASSERT_EQ(Actions.size(), static_cast<size_t>(c.stop_at + 1)) << "stop at " << c.stop_at;
        EXPECT_EQ(Actions.back(), c.last_action) << "stop at " << c.stop_at;
    }
}

TEST_F(TreeWalkerTest, MissingRootGivesZeroWithoutActions) {
    EXPECT_EQ(WalkTree("C:\\NOWHERE", "*.*", FileAction, nullptr, FolderAction, nullptr), 0);
    EXPECT_TRUE(Actions.empty());
}

// Only the answers that end a folder's entries end a search quietly: a search that fails is
// no empty folder, or a backup would leave the folder's files out and report success.
TEST_F(TreeWalkerTest, ASearchThatFailsFailsTheWalk) {
    MakeWorkingTree();
    struct Case {
        const char* root;
        const char* failing; // the search pattern that fails, or null
        unsigned error;
        int answer;
    } cases[] = {
        {"C:\\QLX4", nullptr, 0, 0},
        {"C:\\QLX4", "C:\\QLX4\\*.*", 30, 1},
        {"C:\\QLX4", "C:\\QLX4\\PEND\\*.*", 30, 1},
        {"C:\\QLX4", "C:\\QLX4\\PEND\\*.*", 21, 1},
        {"C:\\QLX4", "C:\\QLX4\\PEND\\*.*", 3, 0},
        {"C:\\QLX4", "C:\\QLX4\\PEND\\*.*", 2, 0},
        {"Q:\\QLX4", nullptr, 0, 1}, // no drive Q: invalid drive
    };
    for (const Case& c : cases) {
        m_fs->set_fault_hook([&c](dos::Service service, std::string_view path) {
            return service == dos::Service::Find && c.failing != nullptr && path == c.failing
                       ? static_cast<dos::DosError>(c.error)
                       : dos::DosError::None;
        });
        EXPECT_EQ(WalkTree(c.root, "*.*", FileAction, nullptr, FolderAction, nullptr), c.answer)
            << c.root << " " << (c.failing ? c.failing : "") << " " << c.error;
    }
}

TEST_F(TreeWalkerTest, HiddenAndSystemFilesAreSkippedReadOnlyAndArchivedOnesAreNot) {
    put("C/QLX4/HIDDEN.DAT", "");
    put("C/QLX4/SYSTEM.DAT", "");
    put("C/QLX4/READONLY.DAT", "");
    put("C/QLX4/ARCHIVE.DAT", "");
    set_attributes("C:\\QLX4\\HIDDEN.DAT", dos::attr::hidden);
    set_attributes("C:\\QLX4\\SYSTEM.DAT", dos::attr::system);
    set_attributes("C:\\QLX4\\READONLY.DAT", dos::attr::read_only);
    set_attributes("C:\\QLX4\\ARCHIVE.DAT", dos::attr::archive);
    EXPECT_EQ(WalkTree("C:\\QLX4", "*.*", FileAction, nullptr, FolderAction, nullptr), 0);
    const std::vector<std::string> expected = {"file C:\\QLX4\\ARCHIVE.DAT",
                                               "file C:\\QLX4\\READONLY.DAT"};
    EXPECT_EQ(Actions, expected);
}

// A folder that carries any attribute bit besides the folder bit is not entered by the walk;
// EmptyDirectory enters those its search finds (read-only and archive, not hidden or system).
TEST_F(TreeWalkerTest, FoldersWithExtraAttributeBits) {
    struct Case {
        const char* name;
        uint8_t attributes;
        bool emptied;
    };
    const Case cases[] = {
        {"READONLY", dos::attr::read_only, true},
        {"ARCHIVE", dos::attr::archive, true},
        {"HIDDEN", dos::attr::hidden, false},
        {"SYSTEM", dos::attr::system, false},
    };
    for (const Case& c : cases) {
        const std::string host = std::string("C/QLX4/DATA/") + c.name;
        put(host + "/INSIDE.DAT", "content");
        set_attributes(std::string("C:\\QLX4\\DATA\\") + c.name, c.attributes);
    }
    EXPECT_EQ(WalkTree("C:\\QLX4", "*.*", FileAction, nullptr, FolderAction, nullptr), 0);
    EXPECT_EQ(Actions, std::vector<std::string>{"folder C:\\QLX4\\DATA"});

    kestrim::EmptyDirectory("C:\\QLX4\\DATA");
    for (const Case& c : cases) {
        const std::string host = std::string("C/QLX4/DATA/") + c.name;
        EXPECT_EQ(host_exists(host + "/INSIDE.DAT"), !c.emptied) << c.name;
    }
    // The archived folder, once empty, goes; the read-only one is refused and stays.
    EXPECT_FALSE(host_exists("C/QLX4/DATA/ARCHIVE"));
    EXPECT_TRUE(is_folder("C/QLX4/DATA/READONLY"));
    EXPECT_TRUE(is_folder("C/QLX4/DATA"));
}

} // namespace
