#include "shell/group_file.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using shell::ProgramGroup;
using shell::ProgramItem;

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
    odd.name = " 100% \"odd\"; [name] ";
    odd.items.push_back(
        {"C:\\X.EXE", "tab\there\r\nline", "=x=", 0, std::nullopt, "%41", 0, false});
    odd.items.push_back(
        {";not a comment", "[Item9]", "\xE9\xFF\x80", 1, std::nullopt, " ", 0, false});
    ProgramGroup empty;
    empty.name = "Empty";
    ProgramGroup full;
    full.name = "Full";
    for (size_t i = 0; i < shell::max_items_per_group; ++i) {
        full.items.push_back({"X" + std::to_string(i), "T", "", 0, std::nullopt, "", 0, false});
    }
    for (const ProgramGroup& group : {sample_group(), odd, empty, full}) {
        std::string error;
        auto back = shell::read_group_file(shell::write_group_file(group), &error);
        ASSERT_TRUE(back) << group.name << ": " << error;
        EXPECT_EQ(*back, group) << group.name;
    }
}

TEST(GroupFile, ReadsByHandAndRefusesWhatIsNotAGroup) {
    std::string error;
    auto group =
        shell::read_group_file("\xEF\xBB\xBF\n; by hand\n[group]\nname = Tools \n[Extra]\nx=1\n"
                               "[item7]\ncommand=A.EXE\nFuture=1\n[ITEM2]\n"
                               "Command=B.EXE\nPosition=5,6",
                               &error);
    ASSERT_TRUE(group) << error;
    EXPECT_EQ(group->name, "Tools") << "blanks around a value are layout";
    ASSERT_EQ(group->items.size(), 2u);
    EXPECT_EQ(group->items[0].command_line, "A.EXE");
    EXPECT_EQ(group->items[1].position, (shell::ItemPosition{5, 6}));

    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {"", "no [Group] with a Name"},
        {"[Group]\nName=\n", "no [Group] with a Name"},
        {"Name=X\n[Group]\n", "line 1: a key before the first section"},
        {"[Group]\nName=X\njunk\n", "line 3: a line that is neither a section nor key=value"},
        {"[Group]\nName=X\nWindow=huge\n", "line 3: bad value for Window"},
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
    std::vector<ProgramGroup> groups(3);
    groups[0].file_name = "QUILLEX.GRP";
    groups[1].file_name = "C:\\GROUPS\\TOOLS.GRP";
    groups[2].file_name = "GROUP.GRP";
    std::string text = shell::write_progman_ini(groups);
    EXPECT_EQ(text, "[Groups]\r\nGroup1=QUILLEX.GRP\r\nGroup2=C:\\GROUPS\\TOOLS.GRP\r\n"
                    "Group3=GROUP.GRP\r\n");
    EXPECT_EQ(shell::read_progman_ini(text),
              (std::vector<std::string>{"QUILLEX.GRP", "C:\\GROUPS\\TOOLS.GRP", "GROUP.GRP"}));

    EXPECT_EQ(shell::read_progman_ini("[Settings]\nGroup1=NOT.GRP\n[groups]\n"
                                      "Group10 = TEN.GRP \nOrder=1 2\ngroup2=TWO.GRP\n"
                                      "Group0=ZERO.GRP\nGroupX=X.GRP\nGroup3=\n"),
              (std::vector<std::string>{"TWO.GRP", "TEN.GRP"}));
    EXPECT_TRUE(shell::read_progman_ini("").empty());
    EXPECT_TRUE(shell::read_progman_ini(shell::write_progman_ini({})).empty());
}

} // namespace
