/*
 * Checks the model of Program Manager's groups by running bracketed command strings on it, and the
 * direct calls behind a user's own changes, then reading the groups back. Each test has its own
 * ProgramGroups, and the loops over case structs make a fresh one per row, so no row depends on
 * another. Within one object the order matters: CreateGroup and some ShowGroup commands choose the
 * active group, and AddItem puts its item there. Commands that ran before a failing one keep their
 * effect.
 */
#include "shell/program_groups.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using shell::GroupWindow;
using shell::ProgramGroups;

// A null group gives an empty list, so a test can ask for a group that was deleted; the list alone
// does not tell a missing group from an empty one.
std::vector<std::string> titles(const shell::ProgramGroup* group) {
    std::vector<std::string> out;
    if (group != nullptr) {
        for (const auto& item : group->items) {
            out.push_back(item.title);
        }
    }
    return out;
}

std::string active_name(const ProgramGroups& groups) {
    return groups.active_group() ? groups.active_group()->name : "(none)";
}

TEST(ProgramGroups, InstallerReplacesItsGroup) {
    ProgramGroups groups;
    ASSERT_TRUE(groups.execute("[CreateGroup(\"Korvu\")][AddItem(D:\\OLD.EXE,Old)]").ok);
    // Deleting first drops the old items; the new group gets only the new ones.
    ASSERT_TRUE(groups.execute("[DeleteGroup(\"Korvu\")]").ok);
    // The delete left no active group, and this makes the new one active, so the two AddItem
    // commands below have somewhere to go.
    ASSERT_TRUE(groups.execute("[CreateGroup(\"Korvu\")]").ok);
    ASSERT_TRUE(groups.execute("[AddItem(D:\\QLX.EXE,Korvu Purchaser)]").ok);
    ASSERT_TRUE(groups.execute("[AddItem(D:\\KESTRIM.EXE,Backup or Remove QLX)]").ok);
    ASSERT_TRUE(groups.execute("[ShowGroup(Korvu,1)]").ok);
    ASSERT_EQ(groups.groups().size(), 1u);
    EXPECT_EQ(titles(groups.find("korvu")),
              (std::vector<std::string>{"Korvu Purchaser", "Backup or Remove QLX"}));
    EXPECT_EQ(groups.find("Korvu")->items[0].command_line, "D:\\QLX.EXE");
}

TEST(ProgramGroups, CreateGroupOfAnExistingNameActivatesIt) {
    ProgramGroups groups;
    ASSERT_TRUE(groups.execute("[CreateGroup(A)][AddItem(X.EXE)][CreateGroup(B)]").ok);
    EXPECT_EQ(active_name(groups), "B");
    // B is active here, so Y can reach A only if creating "a" finds A and activates it. X staying
    // in front of Y shows that the existing items are kept.
    auto result = groups.execute("[CreateGroup(a)][AddItem(Y.EXE)]");
    EXPECT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(groups.groups().size(), 2u);
    EXPECT_EQ(titles(groups.find("A")), (std::vector<std::string>{"X", "Y"}));
}

TEST(ProgramGroups, MissingGroupsAndNoActiveGroupFail) {
    // Each text runs on empty groups, so a row must create what it needs. Rows four and five
    // differ in what is active: deleting the active A leaves nowhere for X.EXE, while deleting A
    // with B active leaves B to take it.
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"[DeleteGroup(Nowhere)]", false},
        {"[ShowGroup(Nowhere,1)]", false},
        {"[AddItem(X.EXE)]", false}, // nothing created yet
        {"[CreateGroup(A)][DeleteGroup(A)][AddItem(X.EXE)]", false},
        {"[CreateGroup(A)][CreateGroup(B)][DeleteGroup(A)][AddItem(X.EXE)]", true},
        {"[CreateGroup()]", false},
        {"[CreateGroup(\"\")]", false},
        {"[CreateGroup(A,B,C)]", false},
        {"[ShowGroup(A)]", false},
        {"[DeleteGroup]", false},
        {"[FormatDrive(C)]", false},
        {"[CreateGroup(\"A\nB\")]", false},
        {"[createGROUP(A)]", true},
    };
    for (const auto& c : cases) {
        ProgramGroups groups;
        auto result = groups.execute(c.text);
        EXPECT_EQ(result.ok, c.ok) << c.text << ": " << result.reason;
        EXPECT_EQ(result.ok, result.reason.empty()) << c.text;
    }
}

TEST(ProgramGroups, ShowCommands) {
    // 1, 2, 3 and 5 make A active; 4, 6, 7 and 8 leave B active. 5 and 8 end with Maximized, the
    // state A was in already, and so does a refused command, which must change neither the state
    // nor the active group.
    struct Case {
        const char* command;
        bool ok;
        GroupWindow window;
        const char* active; // after showing A while B was active
    } cases[] = {
        {"1", true, GroupWindow::Normal, "A"},      {"2", true, GroupWindow::Minimized, "A"},
        {"3", true, GroupWindow::Maximized, "A"},   {"4", true, GroupWindow::Normal, "B"},
        {"5", true, GroupWindow::Maximized, "A"},   {"6", true, GroupWindow::Minimized, "B"},
        {"7", true, GroupWindow::Minimized, "B"},   {"8", true, GroupWindow::Maximized, "B"},
        {"0", false, GroupWindow::Maximized, "B"},  {"9", false, GroupWindow::Maximized, "B"},
        {"", false, GroupWindow::Maximized, "B"},   {"1x", false, GroupWindow::Maximized, "B"},
        {"-1", false, GroupWindow::Maximized, "B"},
    };
    for (const auto& c : cases) {
        ProgramGroups groups;
        // A is maximized first, so that a state left alone can be told from Normal; B is created
        // last to be the active group. For "6" A goes from Maximized to Minimized while B stays
        // active.
        ASSERT_TRUE(groups.execute("[CreateGroup(A)][ShowGroup(A,3)][CreateGroup(B)]").ok);
        auto result = groups.execute(std::string("[ShowGroup(A,") + c.command + ")]");
        EXPECT_EQ(result.ok, c.ok) << c.command << ": " << result.reason;
        EXPECT_EQ(groups.find("A")->window, c.window) << c.command;
        EXPECT_EQ(active_name(groups), c.active) << c.command;
    }
}

TEST(ProgramGroups, AddItemArguments) {
    ProgramGroups groups;
    ASSERT_TRUE(groups.execute("[CreateGroup(G)]").ok);
    auto result = groups.execute("[AddItem(C:\\APP\\TOOL.EXE /x,Tool,C:\\ICONS.DLL,3,10,-20,"
                                 "C:\\WORK,65,1)][AddItem(D:\\README.WRI)]"
                                 "[AddItem(D:\\X.EXE,,,,,,D:\\)]");
    ASSERT_TRUE(result.ok) << result.reason;
    const auto& items = groups.find("G")->items;
    ASSERT_EQ(items.size(), 3u);
    // The fields stand in the order of the arguments, except that 10 and -20 go together into one
    // position; the final 1 becomes true. A negative coordinate is allowed, unlike a negative icon
    // index below.
    shell::ProgramItem full{"C:\\APP\\TOOL.EXE /x",
                            "Tool",
                            "C:\\ICONS.DLL",
                            3,
                            shell::ItemPosition{10, -20},
                            "C:\\WORK",
                            65,
                            true};
    EXPECT_EQ(items[0], full);
    // Omitted: the title from the program's name, its own icon, placed automatically.
    shell::ProgramItem defaults{"D:\\README.WRI", "README", "", 0, std::nullopt, "", 0, false};
    EXPECT_EQ(items[1], defaults);
    EXPECT_EQ(items[2].title, "X");
    EXPECT_EQ(items[2].default_directory, "D:\\");

    // G is still active, so a refusal must come from the arguments: no command line, an icon index
    // that is negative or no number, one coordinate without the other, coordinates that are not
    // numbers, a last flag of 2, 70000 where 65 stood above, or a tenth argument.
    for (const char* bad :
         {"[AddItem()]", "[AddItem(,Title)]", "[AddItem(X,T,,x)]", "[AddItem(X,T,,,10)]",
          "[AddItem(X,T,,,,10)]", "[AddItem(X,T,,,a,b)]", "[AddItem(X,T,,,1,2,,,2)]",
          "[AddItem(X,T,,,1,2,,70000)]", "[AddItem(1,2,3,4,5,6,7,8,9,10)]", "[AddItem(X,T,,-1)]"}) {
        EXPECT_FALSE(groups.execute(bad).ok) << bad;
    }
    EXPECT_EQ(groups.find("G")->items.size(), 3u);
}

TEST(ProgramGroups, AGroupHoldsFiftyItems) {
    ProgramGroups groups;
    ASSERT_TRUE(groups.execute("[CreateGroup(G)]").ok);
    // The same constant sets the limit, so the loop fills the group exactly; an item refused too
    // early stops the test with its number.
    for (size_t i = 0; i < shell::max_items_per_group; ++i) {
        ASSERT_TRUE(groups.execute("[AddItem(X" + std::to_string(i) + ".EXE)]").ok) << i;
    }
    EXPECT_FALSE(groups.execute("[AddItem(ONEMORE.EXE)]").ok);
    EXPECT_EQ(groups.find("G")->items.size(), shell::max_items_per_group);
}

TEST(ProgramGroups, CommandsRunInOrderUntilTheFirstFailure) {
    ProgramGroups groups;
    auto result = groups.execute("[CreateGroup(A)][AddItem(X.EXE)][DeleteGroup(Missing)]"
                                 "[CreateGroup(B)]");
    EXPECT_FALSE(result.ok);
    // CreateGroup(A) and AddItem count, the failing DeleteGroup does not, and CreateGroup(B) is
    // never reached. Nothing is undone: A stays.
    EXPECT_EQ(result.carried_out, 2u);
    EXPECT_NE(result.reason.find("DeleteGroup"), std::string::npos) << result.reason;
    EXPECT_NE(groups.find("A"), nullptr);
    EXPECT_EQ(groups.find("B"), nullptr);

    // A string that does not parse carries out nothing, not even its good first command.
    result = groups.execute("[CreateGroup(C)][CreateGroup(D]");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.carried_out, 0u);
    EXPECT_EQ(groups.find("C"), nullptr);

    // A is still there from the first string, so CreateGroup(A) only activates it, and that counts
    // as carried out: three in all.
    result = groups.execute("[CreateGroup(A)][AddItem(Y.EXE)][ShowGroup(A,1)]");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.carried_out, 3u);
}

TEST(ProgramGroups, GroupFileNames) {
    ProgramGroups groups;
    ASSERT_TRUE(groups
                    .execute("[CreateGroup(Quillex)][CreateGroup(\"Quillex Tools!\")]"
                             "[CreateGroup(QUILLEXT)][CreateGroup(\"***\")]"
                             "[CreateGroup(Mine,C:\\GROUPS\\MINE.GRP)]")
                    .ok);
    std::vector<std::string> files;
    for (const auto& group : groups.groups()) {
        files.push_back(group.file_name);
    }
    // A name is put in capitals, loses its blanks and signs and is cut to eight characters:
    // "Quillex Tools!" gives QUILLEXTOOLS, then QUILLEXT. The group QUILLEXT finds that taken, so
    // its last letter gives way to a digit: QUILLEX1. "***" leaves nothing and falls back to
    // GROUP, and a file named in the command is kept with its path.
    EXPECT_EQ(files, (std::vector<std::string>{"QUILLEX.GRP", "QUILLEXT.GRP", "QUILLEX1.GRP",
                                               "GROUP.GRP", "C:\\GROUPS\\MINE.GRP"}));
}

// A group file a command names must be a .GRP file no other group has: no command can make
// Program Manager overwrite, and later delete, another kind of file.
TEST(ProgramGroups, AGroupFileMustBeAGroupFileOfItsOwn) {
    // Refused are other extensions, a path with no file name, a name of eleven characters before
    // the dot, where eight is the limit, and a file that group A already has, whatever the case of
    // its letters.
    struct Case {
        const char* command;
        bool ok;
    } cases[] = {
        {"[CreateGroup(A,QLX4.INI)]", false},
        {"[CreateGroup(A,C:\\QLX4\\PURCHASE.DAT)]", false},
        {"[CreateGroup(A,C:\\WINDOWS\\)]", false},
        {"[CreateGroup(A,LONGERTHAN8.GRP)]", false},
        {"[CreateGroup(A,MINE.GRP)][CreateGroup(B,mine.grp)]", false},
        {"[CreateGroup(A,MINE.GRP)]", true},
        {"[CreateGroup(A,C:\\GROUPS\\MINE.GRP)]", true},
    };
    for (const auto& c : cases) {
        ProgramGroups groups;
        EXPECT_EQ(groups.execute(c.command).ok, c.ok) << c.command;
    }
}

// Blanks around a group's name are no part of it, quoted or not.
TEST(ProgramGroups, BlanksAroundAGroupNameAreNotPartOfIt) {
    ProgramGroups groups;
    EXPECT_TRUE(
        groups.execute("[CreateGroup(\"Quillex Fonts \")][ShowGroup(Quillex Fonts ,1)]").ok);
    EXPECT_TRUE(groups.execute("[ShowGroup(\" quillex fonts\",1)]").ok);
    ASSERT_EQ(groups.groups().size(), 1u);
    EXPECT_EQ(groups.groups()[0].name, "Quillex Fonts");
}

TEST(ProgramGroups, LoadedGroupsKeepTheirNamesUnique) {
    ProgramGroups groups;
    shell::ProgramGroup group;
    group.name = "Quillex";
    group.file_name = "QUILLEX.GRP";
    EXPECT_TRUE(groups.add_loaded(group));
    group.name = "QUILLEX";
    EXPECT_FALSE(groups.add_loaded(group));
    // Loading does not choose an active group, so the ShowGroup below has to come before AddItem;
    // alone, AddItem would fail.
    EXPECT_EQ(groups.active_group(), nullptr);
    EXPECT_TRUE(groups.execute("[ShowGroup(quillex,1)][AddItem(A.EXE)]").ok);
}

// What the user does in Program Manager's window: each change as a command would leave the
// groups, and the active group that AddItem fills afterwards.
TEST(ProgramGroups, TheUsersOwnChanges) {
    using Change = std::function<bool(ProgramGroups&)>;
    auto item = [](const char* command, const char* title) {
        shell::ProgramItem i;
        i.command_line = command;
        i.title = title;
        return i;
    };
    // Each change starts from A (index 0) with One and Two and an active, empty B (index 1), so
    // index 2 is the first that names no group. After remove_group(0) B moves to index 0 and must
    // stay active, and A's titles come out empty because A is gone.
    struct Case {
        const char* name;
        Change change;
        bool done;
        std::vector<std::string> a_titles; // group A afterwards
        const char* active;                // where AddItem goes afterwards
    } cases[] = {
        {"going to a group makes it the active one",
         [](ProgramGroups& g) { return g.activate(0); },
         true,
         {"One", "Two"},
         "A"},
        {"a state change too",
         [](ProgramGroups& g) { return g.set_window(0, GroupWindow::Minimized); },
         true,
         {"One", "Two"},
         "A"},
        {"new properties",
         [&](ProgramGroups& g) { return g.replace_item(0, 1, item("C:\\NEW.EXE", "New")); },
         true,
         {"One", "New"},
         "B"},
        {"no description: the program's name",
         [&](ProgramGroups& g) { return g.replace_item(0, 0, item("C:\\TOOLS\\EDIT.EXE /r", "")); },
         true,
         {"EDIT", "Two"},
         "B"},
        {"no command line",
         [&](ProgramGroups& g) { return g.replace_item(0, 0, item("", "T")); },
         false,
         {"One", "Two"},
         "B"},
        {"a control character",
         [&](ProgramGroups& g) { return g.replace_item(0, 0, item("A.EXE", "a\tb")); },
         false,
         {"One", "Two"},
         "B"},
        {"no such item",
         [&](ProgramGroups& g) { return g.replace_item(0, 2, item("A.EXE", "")); },
         false,
         {"One", "Two"},
         "B"},
        {"an item deleted",
         [](ProgramGroups& g) { return g.remove_item(0, 0); },
         true,
         {"Two"},
         "B"},
        {"no such item to delete",
         [](ProgramGroups& g) { return g.remove_item(1, 0); },
         false,
         {"One", "Two"},
         "B"},
        {"the active group deleted",
         [](ProgramGroups& g) { return g.remove_group(1); },
         true,
         {"One", "Two"},
         "(none)"},
        {"a group before the active one deleted",
         [](ProgramGroups& g) { return g.remove_group(0); },
         true,
         {},
         "B"},
        {"a placement",
         [](ProgramGroups& g) {
             // The placement is read back within the change, so done is true only if it was both
             // accepted and stored.
             return g.set_placement(0, shell::GroupPlacement{1, 2, 30, 40}) &&
                    g.groups()[0].placement == shell::GroupPlacement{1, 2, 30, 40};
         },
         true,
         {"One", "Two"},
         "B"},
        {"no such group",
         [](ProgramGroups& g) { return g.activate(2) || g.set_placement(2, {}); },
         false,
         {"One", "Two"},
         "B"},
    };
    for (const Case& c : cases) {
        ProgramGroups groups;
        ASSERT_TRUE(groups
                        .execute("[CreateGroup(A)][AddItem(ONE.EXE,One)][AddItem(TWO.EXE,Two)]"
                                 "[CreateGroup(B)]")
                        .ok);
        EXPECT_EQ(c.change(groups), c.done) << c.name;
        EXPECT_EQ(titles(groups.find("A")), c.a_titles) << c.name;
        EXPECT_EQ(active_name(groups), c.active) << c.name;
    }
}

} // namespace
