#include "shell/names.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Names, CompareWithoutCaseByTheCodePage) {
    using namespace std::string_literals;
    struct Case {
        std::string a;
        std::string b;
        bool same;
    } cases[] = {
        {"Korvu", "KORVU", true},
        {"Caf\xE9", "CAF\xC9", true},           // e acute
        {"\x9A\x9C\x9E", "\x8A\x8C\x8E", true}, // s, oe and z with caron
        {"\xFF", "\x9F", true},                 // y with diaeresis
        {"\xF7", "\xD7", false},                // the division sign is no letter
        {"Group", "Groups", false},
        {"A\0b"s, "A\0B"s, true}, // past a NUL as well
        {"A\0b"s, "A\0c"s, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell::same_name(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(shell::same_name(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
    EXPECT_EQ(shell::upper_name("Caf\xE9 1"), "CAF\xC9 1");
}

} // namespace
