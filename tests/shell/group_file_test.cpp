/*
 * Pins down the text formats the groups are stored in: group files, written and read back, and the
 * group list in PROGMAN.INI, read and rewritten. The writer is held to an exact text, the reader
 * to giving back what the writer was handed, and hand-written files show what the reader tolerates
 * and how it words each refusal. For PROGMAN.INI the tests check that a rewrite leaves the rest of
 * the file alone. The functions work on strings, so no test touches the disk.
 */
#include "shell/group_file.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using shell::ProgramGroup;
using shell::ProgramItem;

// The first item leaves its optional fields empty and the second sets them all, so that a round
// trip covers both. The group has no placement; a test that needs one adds it.
ProgramGroup sample_group() {
    ProgramGroup group;
    group.name = "Quillex";
    group.window = shell::GroupWindow::Maximized;
    group.items.push_back({"D:\\QLX.EXE", "Korvu Purchaser", "", 0, std::nullopt, "", 0, false});
    group.items.push_back({"C:\\APP\\TOOL.EXE /x", "Tool", "C:\\ICONS.DLL", 3,
                           shell::ItemPosition{-10, 20}, "C:\\WORK", 65, true});
    return group;
}

TEST(GroupFile, WritesTheDocumentedForm) {
    ProgramGroup group = sample_group();
    // Keeps only the first item, the one whose optional fields are empty. The text below shows
    // that they are still written, as keys with nothing or 0 behind them, while a missing
    // placement gives no line at all.
    group.items.resize(1);
    EXPECT_EQ(shell::write_group_file(group), "; Program group\r\n"
                                              "[Group]\r\n"
                                              "Name=Quillex\r\n"
                                              "Window=maximized\r\n"
                                              "[Item1]\r\n"
                                              "Command=D:\\QLX.EXE\r\n"
                                              "Title=Korvu Purchaser\r\n"
                                              "IconPath=\r\n"
                                              "IconIndex=0\r\n"
                                              "Position=\r\n"
                                              "Directory=\r\n"
                                              "HotKey=0\r\n"
                                              "Minimize=0\r\n");
}

TEST(GroupFile, RoundTripsEveryField) {
    ProgramGroup odd;
    // Each value here would be damaged if written as it stands: blanks at the ends are trimmed by
    // the reader, and line breaks would split the entry. The literal text %41 has to come back as
    // these three characters and not as the letter A.
    odd.name = " 100% \"odd\"; [name] ";
    odd.items.push_back(
        {"C:\\X.EXE", "tab\there\r\nline", "=x=", 0, std::nullopt, "%41", 0, false});
    // A semicolon or a bracket at the front would mean a comment or a section at the start of a
    // line, and the bytes from 0x80 up are not valid UTF-8. The directory is a single blank, which
    // must not turn into an empty one.
    odd.items.push_back(
        {";not a comment", "[Item9]", "\xE9\xFF\x80", 1, std::nullopt, " ", 0, false});
    ProgramGroup empty;
    empty.name = "Empty";
    ProgramGroup full;
    full.name = "Full";
    // Exactly the greatest number allowed, which must still be read; one more is refused in the
    // next test.
    for (size_t i = 0; i < shell::max_items_per_group; ++i) {
        full.items.push_back({"X" + std::to_string(i), "T", "", 0, std::nullopt, "", 0, false});
    }
    ProgramGroup placed = sample_group();
    // The first edge is negative, as for a group that reaches past the border of its parent.
    placed.placement = shell::GroupPlacement{-4, 10, 300, 2000};
    for (const ProgramGroup& group : {sample_group(), odd, empty, full, placed}) {
        std::string error;
        auto back = shell::read_group_file(shell::write_group_file(group), &error);
        ASSERT_TRUE(back) << group.name << ": " << error;
        EXPECT_EQ(*back, group) << group.name;
    }
}

TEST(GroupFile, ReadsByHandAndRefusesWhatIsNotAGroup) {
    std::string error;
    // Has a UTF-8 mark, bare LF ends, names in mixed case, a section and a key the reader does not
    // know, and no line end after the last line. None of this may stop the reader.
    auto group =
        shell::read_group_file("\xEF\xBB\xBF\n; by hand\n[group]\nname = Tools \n[Extra]\nx=1\n"
                               "[item7]\ncommand=A.EXE\nFuture=1\n[ITEM2]\n"
                               "Command=B.EXE\nPosition=5,6",
                               &error);
    ASSERT_TRUE(group) << error;
    EXPECT_EQ(group->name, "Tools") << "blanks around a value are layout";
    ASSERT_EQ(group->items.size(), 2u);
    // Items keep the order of the file, not of their numbers: item7 stands before ITEM2 and comes
    // first.
    EXPECT_EQ(group->items[0].command_line, "A.EXE");
    EXPECT_EQ(group->items[1].position, (shell::ItemPosition{5, 6}));
    EXPECT_FALSE(group->placement) << "no Placement: Program Manager places it";

    // A fault in one line is reported with its number, counted from 1. What can be known only from
    // the whole, such as a missing Name or Command, has no number. In "5,5,5,9" the first and
    // third numbers are equal, which leaves the placement without any width.
    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {"", "no [Group] with a Name"},
        {"[Group]\nName=\n", "no [Group] with a Name"},
        {"Name=X\n[Group]\n", "line 1: a key before the first section"},
        {"[Group]\nName=X\njunk\n", "line 3: a line that is neither a section nor key=value"},
        {"[Group]\nName=X\nWindow=huge\n", "line 3: bad value for Window"},
        {"[Group]\nName=X\nPlacement=1,2,3\n", "line 3: bad value for Placement"},
        {"[Group]\nName=X\nPlacement=1,2,3,4,5\n", "line 3: bad value for Placement"},
        {"[Group]\nName=X\nPlacement=5,5,5,9\n", "line 3: bad value for Placement"},
        {"[Group]\nName=X\nPlacement=a,b,c,d\n", "line 3: bad value for Placement"},
        {"[Group]\nName=X\n[Item1]\nTitle=T\n", "an item without a Command"},
        {"[Group]\nName=X\n[Item1]\nCommand=A\nIconIndex=x\n", "line 5: bad value for IconIndex"},
        {"[Group]\nName=X\n[Item1]\nCommand=A\nPosition=5\n", "line 5: bad value for Position"},
        {"[Group]\nName=X\n[Item1]\nCommand=A\nMinimize=2\n", "line 5: bad value for Minimize"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(shell::read_group_file(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::string too_many = "[Group]\r\nName=X\r\n";
    for (size_t i = 0; i <= shell::max_items_per_group; ++i) {
        too_many += "[Item" + std::to_string(i + 1) + "]\r\nCommand=A\r\n";
    }
    EXPECT_FALSE(shell::read_group_file(too_many, &error));
    EXPECT_EQ(error, "line 103: more than 50 items");
}

TEST(GroupFile, ProgmanIniListsTheGroupFilesInOrder) {
    // Entries are ordered by number, so 2 comes before 10, which a comparison as text would
    // reverse. Gaps do not matter. Group1 is outside [Groups]; Order, Group0 and GroupX are not
    // numbered from 1 up, and Group3 has no value, so all of these are passed over.
    EXPECT_EQ(shell::read_progman_ini("[Settings]\nGroup1=NOT.GRP\n[groups]\n"
                                      "Group10 = TEN.GRP \nOrder=1 2\ngroup2=TWO.GRP\n"
                                      "Group0=ZERO.GRP\nGroupX=X.GRP\nGroup3=\n"),
              (std::vector<std::string>{"TWO.GRP", "TEN.GRP"}));
    EXPECT_EQ(shell::read_progman_ini("\xEF\xBB\xBF[Groups]\r\nGroup1=A.GRP\r\n"),
              (std::vector<std::string>{"A.GRP"}));
    EXPECT_TRUE(shell::read_progman_ini("").empty());
    EXPECT_TRUE(shell::read_progman_ini("[Groups]\r\n").empty());
}

// PROGMAN.INI is written anew as a whole, so everything but the list must come through as
// it was, wherever the list stands.
TEST(GroupFile, ProgmanIniRewriteReplacesOnlyTheGroupList) {
    const std::vector<std::string> two = {"MAIN.GRP", "C:\\GROUPS\\TOOLS.GRP"};
    // The form every rewritten list takes: the header spelled [Groups], even where the old one was
    // "[ groups ]", and the files numbered from 1.
    const std::string list = "[Groups]\r\nGroup1=MAIN.GRP\r\nGroup2=C:\\GROUPS\\TOOLS.GRP\r\n";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> files;
        std::string expected;
    };
    // The replaced stretch runs from the header to the last key of the section. A comment between
    // two keys goes with it, while blank lines and comments after the last key stay, as they may
    // belong to the next section. New lines take over the line ends of the file, and CRLF is used
    // where the text is empty.
    const Case cases[] = {
        {"no file yet", "", two, list},
        {"no section: added at the end", "[Settings]\r\nWindow=1 2\r\n", two,
         "[Settings]\r\nWindow=1 2\r\n" + list},
        {"no section, last line without its end", "[Settings]\r\nWindow=1 2", two,
         "[Settings]\r\nWindow=1 2\r\n" + list},
        {"a section in the middle; what follows its last key stays",
         "[Settings]\r\nA=1\r\n[Groups]\r\nGroup1=OLD.GRP\r\n; dropped\r\nOrder=1\r\n\r\n"
         "; the next one\r\n[Other]\r\nB=2\r\n",
         two, "[Settings]\r\nA=1\r\n" + list + "\r\n; the next one\r\n[Other]\r\nB=2\r\n"},
        {"comments, odd lines and spacing elsewhere kept",
         "; mine\r\n[Settings]\r\n  odd line  \r\n Key = v \r\n[ groups ]\r\nGroup1=OLD.GRP", two,
         "; mine\r\n[Settings]\r\n  odd line  \r\n Key = v \r\n" + list},
        {"LF line ends", "[Settings]\nA=1\n[Groups]\nGroup1=OLD.GRP\n[Other]\n", two,
         "[Settings]\nA=1\n[Groups]\nGroup1=MAIN.GRP\nGroup2=C:\\GROUPS\\TOOLS.GRP\n[Other]\n"},
        {"a UTF-8 mark before the section", "\xEF\xBB\xBF[Groups]\r\nGroup1=OLD.GRP\r\n[S]\r\n",
         two, "\xEF\xBB\xBF" + list + "[S]\r\n"},
        {"a UTF-8 mark alone", "\xEF\xBB\xBF", two, "\xEF\xBB\xBF" + list},
        {"duplicate sections: the first replaced, the others dropped",
         "[Groups]\r\nGroup1=A.GRP\r\n[S]\r\nK=1\r\n[groups]\r\nGroup2=B.GRP\r\n", two,
         list + "[S]\r\nK=1\r\n"},
        {"no groups left: the section stays empty",
         "[Groups]\r\nGroup1=A.GRP\r\n[S]\r\n",
         {},
         "[Groups]\r\n[S]\r\n"},
        {"no groups and no section: nothing added", "[S]\r\nK=1\r\n", {}, "[S]\r\nK=1\r\n"},
    };
    for (const Case& c : cases) {
        const std::string out = shell::rewrite_progman_ini(c.text, c.files);
        EXPECT_EQ(out, c.expected) << c.name;
        // Reading the result must give the same files in the same order, so that writer and reader
        // agree on the form.
        EXPECT_EQ(shell::read_progman_ini(out), c.files) << c.name;
        // A second rewrite with the same list must change nothing; otherwise blank lines or
        // sections could pile up with each save.
        EXPECT_EQ(shell::rewrite_progman_ini(out, c.files), out) << c.name << ": not settled";
    }
}

} // namespace
