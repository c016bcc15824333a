/*
 * Checks shell::parse_commands from both sides: texts it must accept, with the exact commands they
 * yield, and texts it must refuse, with the offset of the error. Two tests walk tables of cases,
 * and the last one feeds very long input. Commands and error exclude each other in a result, so
 * the refusals check that the command list is empty as well as that an error is set.
 */
#include "shell/command_parser.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using shell::Command;
using Commands = std::vector<Command>;

// An argument list is told apart from an empty argument: "(,)" has one comma and so gives two
// empty arguments, while "()" and "( )" give none, not a single empty one.
TEST(CommandParser, ParsesCommandStrings) {
    struct Case {
        std::string text;
        Commands expected;
    } cases[] = {
        {"[CreateGroup(\"Korvu\")]", {{"CreateGroup", {"Korvu"}}}},
        {"[AddItem(D:\\QLX.EXE,Korvu Purchaser)]",
         {{"AddItem", {"D:\\QLX.EXE", "Korvu Purchaser"}}}},
        {"[ShowGroup(Quillex,1)]", {{"ShowGroup", {"Quillex", "1"}}}},
        // Several commands, with and without white space between them.
        {"[DeleteGroup(A)][CreateGroup(B)]", {{"DeleteGroup", {"A"}}, {"CreateGroup", {"B"}}}},
        {" \r\n[DeleteGroup(A)]\t [CreateGroup(B)] \n",
         {{"DeleteGroup", {"A"}}, {"CreateGroup", {"B"}}}},
        // White space around arguments, opcodes and parentheses is dropped, inside kept.
        {"[ AddItem ( C:\\A B\\X.EXE ,  My  Title  ) ]",
         {{"AddItem", {"C:\\A B\\X.EXE", "My  Title"}}}},
        // Quotes: commas, brackets and parentheses inside; "" and (( )) doubling.
        {"[CreateGroup(\"A, [B] (C)\")]", {{"CreateGroup", {"A, [B] (C)"}}}},
        {"[CreateGroup(\"Say \"\"hi\"\"\")]", {{"CreateGroup", {"Say \"hi\""}}}},
        {"[CreateGroup(\"A ((1))\")]", {{"CreateGroup", {"A (1)"}}}},
        {"[CreateGroup(\"\")]", {{"CreateGroup", {""}}}},
        {"[CreateGroup( \"  spaced \" ,x)]", {{"CreateGroup", {"  spaced ", "x"}}}},
        // Empty optional arguments, none at all, and no argument list.
        {"[AddItem(C:\\X.EXE,,,,10,20)]", {{"AddItem", {"C:\\X.EXE", "", "", "", "10", "20"}}}},
        {"[AddItem(,)]", {{"AddItem", {"", ""}}}},
        {"[ExitProgman()]", {{"ExitProgman", {}}}},
        {"[ExitProgman( )]", {{"ExitProgman", {}}}},
        {"[Reload]", {{"Reload", {}}}},
        // Bytes from 0x80 up are ordinary.
        {"[CreateGroup(Caf\xE9)]", {{"CreateGroup", {"Caf\xE9"}}}},
    };
    for (const auto& c : cases) {
        shell::ParseResult result = shell::parse_commands(c.text);
        // ASSERT ends the test at the first refused text. The streamed message is evaluated only
        // on failure, which is when error is set.
        ASSERT_TRUE(result.ok()) << c.text << ": " << result.error->message;
        EXPECT_EQ(result.commands, c.expected) << c.text;
    }
}

// Offsets count from 0. "[CreateGroup(" fills 0 to 12, so in "[CreateGroup(A]" the A is at 13 and
// the wrong bracket at 14. Where the text simply ends too soon, the offset is its length, as 15
// for "[CreateGroup(A)".
TEST(CommandParser, RefusesMalformedStringsAsAWhole) {
    struct Case {
        // Two rows hold a zero byte and pass their length, 18 and 20, because a string built from
        // the bare literal would end at the zero.
        std::string text;
        size_t offset;
    } cases[] = {
        {"", 0},
        {"   ", 3},
        {"CreateGroup(A)", 0},
        {"[CreateGroup(A)", 15},
        {"[CreateGroup(A]", 14},
        {"[CreateGroup A]", 13},
        {"[CreateGroup(A))]", 15},
        {"[CreateGroup(A)] x", 17},
        {"[CreateGroup(A)]]", 16},
        {"[(A)]", 1},
        {"[]", 1},
        {"[[CreateGroup(A)]]", 1},
        {"[CreateGroup(\"A)]", 17},
        {"[CreateGroup(\"A\" B)]", 17},
        {"[CreateGroup(A\"B\")]", 14},
        {"[CreateGroup(A(B))]", 14},
        {"[CreateGroup(A[B])]", 14},
        {"[CreateGroup(A]B)]", 14},
        {"[Create-Group(A)]", 7},
        {"[1Group(A)]", 1},
        {std::string("[CreateGroup(A\0B)]", 18), 14},
        {std::string("[CreateGroup(\"A\0B\")]", 20), 15},
        // A good command before a bad one is not carried out either.
        {"[CreateGroup(A)][DeleteGroup(B]", 30},
    };
    for (const auto& c : cases) {
        shell::ParseResult result = shell::parse_commands(c.text);
        ASSERT_FALSE(result.ok()) << c.text;
        EXPECT_TRUE(result.commands.empty()) << c.text;
        EXPECT_EQ(result.error->offset, c.offset) << c.text << ": " << result.error->message;
    }
}

TEST(CommandParser, HostileInputsEndInAnAnswer) {
    std::string many;
    for (int i = 0; i < 10000; ++i) {
        // Eight commas separate nine arguments, the count checked on the last command below.
        many += "[AddItem(X,,,,,,,,)]";
    }
    shell::ParseResult result = shell::parse_commands(many);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.commands.size(), 10000u);
    EXPECT_EQ(result.commands.back().arguments.size(), 9u);

    // Long runs of one character would show up a parser that recurses or rescans for each bracket,
    // quote or comma. Each must end in an ordinary error.
    for (const std::string& text :
         {std::string(100000, '['), std::string(100000, '"'), "[A(" + std::string(100000, '"'),
          "[A(" + std::string(100000, ','), "[A(" + std::string(100000, '('),
          std::string(100000, '\0')}) {
        EXPECT_FALSE(shell::parse_commands(text).ok()) << text.substr(0, 8);
    }
}

} // namespace
