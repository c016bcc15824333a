/*
 * Checks the conversions between cp1252 and UTF-8 in both directions. The strict conversion to
 * cp1252 either succeeds whole or returns nothing and reports a byte offset, while the dropping
 * one returns whatever can be mapped. The same kinds of damaged input go through both, so their
 * rules can be compared.
 */
#include "base/codepage.h"

#include <gtest/gtest.h>

namespace {

// Some literals are split because a hex escape takes in every hex digit after it: "\xE7" directly
// followed by "ais" would swallow the a.
TEST(Codepage, AccentedLettersAndQuotesConvertBothWays) {
    struct Case {
        std::string cp1252;
        std::string utf8;
    } cases[] = {
        {"caf\xE9", "café"},
        {"\xD6sterreich", "Österreich"},
        {"Fran\xE7"
         "ais",
         "Français"},
        {"da\xDF", "daß"},
        {"l\x92"
         "application",
         "l’application"},
        {"\x80", "€"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codepage::cp1252_to_utf8(c.cp1252), c.utf8) << c.utf8;
        EXPECT_EQ(codepage::utf8_to_cp1252(c.utf8), c.cp1252) << c.utf8;
    }
}

// This includes the five bytes cp1252 leaves undefined, such as 0x81, which must still map to
// something that converts back.
TEST(Codepage, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(codepage::utf8_to_cp1252(codepage::cp1252_to_utf8(all)), all);
}

// The offset is where the bad sequence starts, not where decoding stopped: "ab\xE2\x82" gives 2.
TEST(Codepage, UnmappableOrMalformedUtf8IsRefusedWithItsOffset) {
    struct Case {
        std::string utf8;
        size_t offset;
    } cases[] = {
        {"ab\xE2\x82", 2},      // cut short
        {"x\xC0\xAF", 1},       // overlong slash
        {"ok \xE4\xB8\xAD", 3}, // a CJK character
        {"\xFF", 0},            // never valid
        {"a\x80", 1},           // a lone continuation byte
    };
    for (const auto& c : cases) {
        // No case expects 999, so an offset left unwritten fails.
        size_t offset = 999;
        EXPECT_FALSE(codepage::utf8_to_cp1252(c.utf8, &offset)) << c.offset;
        EXPECT_EQ(offset, c.offset);
    }
}

// A broken lead byte is dropped alone: "\xC3" before "A" leaves the A.
TEST(Codepage, TextTakenWhateverItHoldsLosesOnlyWhatCp1252Lacks) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string cp1252;
    } cases[] = {
        {"all of it mapped", "Grüße €5",
         "Gr\xFC\xDF"
         "e \x80"
         "5"},
        {"a check mark", "done \xE2\x9C\x93!", "done !"},
        {"an emoji between letters",
         "a\xF0\x9F\x98\x80"
         "b",
         "ab"},
        {"cut short at the end", "ab\xE2\x82", "ab"},
        {"a lone continuation byte",
         "a\x80"
         "b",
         "ab"},
        {"a lead byte before a letter",
         "\xC3"
         "A",
         "A"},
        {"an overlong slash", "x\xC0\xAFy", "xy"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codepage::utf8_to_cp1252_dropping(c.utf8), c.cp1252) << c.name;
}

} // namespace
