// Program Manager commands as the programs build them, read back by Program Manager's own
// parser: every argument must arrive exactly as it was given.
#include "common/dde_command.h"
#include "shell/command_parser.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(DdeCommand, EveryArgumentReadsBackAsItWasGiven) {
    struct Case {
        std::vector<const char*> arguments;
        unsigned quoted;
        const char* command;
    } cases[] = {
        {{"Korvu"}, 0, "[CreateGroup(Korvu)]"},
        {{"Korvu"}, 1, "[CreateGroup(\"Korvu\")]"},
        {{"D:\\QLX.EXE", "Korvu Purchaser"}, 0, "[CreateGroup(D:\\QLX.EXE,Korvu Purchaser)]"},
        // Parentheses inside quotes go doubled, however they nest or follow each other.
        {{"Tools (Fonts (Type 1))"}, 1, "[CreateGroup(\"Tools ((Fonts ((Type 1))))\")]"},
        {{"Plain ((x)) end"}, 0, "[CreateGroup(\"Plain ((((x)))) end\")]"},
        {{")("}, 0, "[CreateGroup(\"))((\")]"},
        {{"(Type 1)", "x"}, 2, "[CreateGroup(\"((Type 1))\",\"x\")]"},
        // Quotes are doubled; commas and brackets only need the quotes around them.
        {{"Say \"hi\""}, 0, "[CreateGroup(\"Say \"\"hi\"\"\")]"},
        {{"A, [B]"}, 0, "[CreateGroup(\"A, [B]\")]"},
        {{"  spaced  "}, 1, "[CreateGroup(\"  spaced  \")]"},
    };
    for (const Case& c : cases) {
        const int count = static_cast<int>(c.arguments.size());
        char command[128];
        ASSERT_EQ(FormatDdeCommand(command, sizeof command, "CreateGroup", c.arguments.data(),
                                   count, c.quoted),
                  0)
            << c.command;
        EXPECT_STREQ(command, c.command);
        const shell::ParseResult parsed = shell::parse_commands(command);
        ASSERT_TRUE(parsed.ok()) << c.command;
        ASSERT_EQ(parsed.commands.size(), 1u) << c.command;
        const std::vector<std::string> expected(c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(parsed.commands[0].arguments, expected) << c.command;
    }
}

// The doubled parentheses count towards the size: 23 characters and the NUL.
TEST(DdeCommand, TheDoubledTextMustFitWhole) {
    const char* arguments[] = {"((("};
    char command[24];
    EXPECT_EQ(FormatDdeCommand(command, 23, "CreateGroup", arguments, 1), -1);
    EXPECT_STREQ(command, "");
    EXPECT_EQ(FormatDdeCommand(command, 24, "CreateGroup", arguments, 1), 0);
    EXPECT_STREQ(command, "[CreateGroup(\"((((((\")]");
}

} // namespace
