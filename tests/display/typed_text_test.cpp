// Text from the host in the session's code page, and its line ends.
#include "display/typed_text.h"

#include <gtest/gtest.h>

namespace {

TEST(TypedText, CharactersCp1252LacksAreDroppedAndCountedTheRestKept) {
    struct Case {
        const char* utf8;
        std::string cp1252;
        size_t dropped;
    };
    const Case cases[] = {
        {"Zo\xC3\xAB Bront\xC3\xAB-\xC3\x85gren", "Zo\xEB Bront\xEB-\xC5gren", 0},
        {"\xE2\x82\xAC 5", "\x80 5", 0}, // the euro sign is in cp1252
        {"a\xE2\x98\x83"
         "b",
         "ab", 1},                   // a snowman is not
        {"\xF0\x9F\x98\x80", "", 1}, // nor anything beyond the BMP
        {"\xC3", "", 1},             // a sequence cut short
        {"\xC0\xAF", "", 2},         // an overlong one: two bad bytes
        {"\xED\xA0\x80x", "x", 3},   // a surrogate
    };
    for (const Case& c : cases) {
        const display::TypedText typed = display::typed_text(c.utf8);
        EXPECT_EQ(typed.cp1252, c.cp1252) << c.utf8;
        EXPECT_EQ(typed.dropped, c.dropped) << c.utf8;
    }
}

} // namespace
