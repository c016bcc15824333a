/*
 * Checks the profile text functions on strings in memory, without files or a machine. Lookups and
 * edits take the whole text of a file, and an edit returns the new text, so one result can be fed
 * into the next. An optional result sets "not there" apart from "there but empty", and many checks
 * depend on that difference. The copy functions are tested on buffers filled with '#', which shows
 * both what they write and where they stop.
 */
#include "kernel/profile_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kernel::profile::copy_list;
using kernel::profile::copy_text;
using kernel::profile::delete_key;
using kernel::profile::delete_section;
using kernel::profile::find_value;
using kernel::profile::key_names;
using kernel::profile::parse_int;
using kernel::profile::set_value;

// A file with the things real profile files hold: a comment header, blanks around names
// and values, quotes, a key without value, a line without '=', a duplicate section.
const std::string sample = ";\r\n"
                           "; Quillex INITIALIZATION FILE\r\n"
                           ";\r\n"
                           "\r\n"
                           "[UserInfo]\r\n"
                           "UserName=Ann Smith\r\n"
                           "  CompanyName  =   Korvu Ltd   \r\n"
                           "Quoted=\"  spaced  \"\r\n"
                           "Single='x'\r\n"
                           "Mismatched=\"x'\r\n"
                           "OneQuote=\"\r\n"
                           "Empty=\r\n"
                           ";Commented=yes\r\n"
                           "no equals sign\r\n"
                           "Inner=a=b\r\n"
                           "\r\n"
                           "[ Settings ]\n"
                           "Language=1\n"
                           "[userinfo]\r\n"
                           "UserName=second section\r\n"
                           "Late=only here\r\n";

// Blanks around names and values are dropped, in the arguments too. One matching pair of quotes is
// taken off and the blanks inside it stay, while "x' and a lone quote are returned as they are.
// The line is split at its first '=', so Inner gives a=b.
TEST(ProfileText, FindValue) {
    struct Case {
        const char* section;
        const char* key;
        // nullopt when no such entry exists; an empty string for a key with nothing after its '='.
        std::optional<std::string> expected;
    } cases[] = {
        {"UserInfo", "UserName", "Ann Smith"},
        {"USERINFO", "username", "Ann Smith"},
        {" UserInfo ", " UserName ", "Ann Smith"},
        {"UserInfo", "CompanyName", "Korvu Ltd"},
        {"UserInfo", "Quoted", "  spaced  "},
        {"UserInfo", "Single", "x"},
        {"UserInfo", "Mismatched", "\"x'"},
        {"UserInfo", "OneQuote", "\""},
        {"UserInfo", "Empty", ""},
        {"UserInfo", "Commented", std::nullopt},
        {"UserInfo", ";Commented", std::nullopt},
        {"UserInfo", "no equals sign", std::nullopt},
        {"UserInfo", "Inner", "a=b"},
        {"UserInfo", "Missing", std::nullopt},
        {"Settings", "Language", "1"},
        {"Missing", "UserName", std::nullopt},
        // The first section of a name is the one that counts.
        {"UserInfo", "Late", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find_value(sample, c.section, c.key), c.expected)
            << "[" << c.section << "] " << c.key;
}

// Comments and lines without '=' are left out, and Late is missing because it stands only in the
// second section of that name.
TEST(ProfileText, KeyNamesInFileOrderAsSpelt) {
    auto names = key_names(sample, "userinfo");
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::vector<std::string>{"UserName", "CompanyName", "Quoted", "Single",
                                                "Mismatched", "OneQuote", "Empty", "Inner"}));
    EXPECT_FALSE(key_names(sample, "Nowhere"));
    // A section without entries gives an empty list, whereas a missing section gives none.
    EXPECT_EQ(key_names("[Empty]\r\n", "Empty"), std::vector<std::string>{});
}

// Even an empty section name must not reach a key above the first header. The second check also
// reads an entry whose line has no line end.
TEST(ProfileText, LinesBeforeTheFirstSectionBelongToNone) {
    EXPECT_FALSE(find_value("Key=1\r\n[S]\r\n", "", "Key"));
    EXPECT_EQ(find_value("Key=1\r\n[S]\r\nKey=2", "S", "Key"), "2");
}

// The size includes the closing NUL: "hello" fits whole in 6, while 5 leaves room for "hell" and
// returns 4.
TEST(ProfileText, CopyTextCutsToSizeMinusOne) {
    struct Case {
        const char* text;
        int size;
        int expected_return;
        std::string expected_buffer;
    } cases[] = {
        {"hello", 10, 5, "hello"}, {"hello", 6, 5, "hello"}, {"hello", 5, 4, "hell"},
        {"hello", 1, 0, ""},       {"", 4, 0, ""},
    };
    for (const auto& c : cases) {
        char buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        EXPECT_EQ(copy_text(c.text, buffer, c.size), c.expected_return) << c.text << "/" << c.size;
        EXPECT_EQ(std::string(buffer), c.expected_buffer) << c.text << "/" << c.size;
        EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer: " << c.text << "/" << c.size;
    }
    char untouched = '#';
    // With size 0 not even the NUL may be written.
    EXPECT_EQ(copy_text("x", &untouched, 0), 0);
    EXPECT_EQ(untouched, '#');
}

// The full list needs 3 + 4 + 1 = 8 bytes and returns 7, leaving out the final NUL. When cut, it
// keeps size - 2 bytes of the list and adds two NULs: size 7 gives "ab", NUL, "cd", and returns 5.
// Size 1 has room for just one NUL.
TEST(ProfileText, CopyListEndsWithTwoNulsEvenWhenCut) {
    const std::vector<std::string> names = {"ab", "cde"};
    struct Case {
        int size;
        int expected_return;
        std::string expected_bytes; // the first size bytes
    } cases[] = {
        {10, 7, std::string("ab\0cde\0\0", 8)}, {8, 7, std::string("ab\0cde\0\0", 8)},
        {7, 5, std::string("ab\0cd\0\0", 7)},   {5, 3, std::string("ab\0\0\0", 5)},
        {4, 2, std::string("ab\0\0", 4)},       {3, 1, std::string("a\0\0", 3)},
        {2, 0, std::string("\0\0", 2)},         {1, 0, std::string("\0", 1)},
    };
    for (const auto& c : cases) {
        char buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        EXPECT_EQ(copy_list(names, buffer, c.size), c.expected_return) << "size " << c.size;
        // At size 10 the list takes only 8 bytes, so the comparison stops there and leaves out the
        // bytes that were not written.
        size_t shown = std::min<size_t>(static_cast<size_t>(c.size), c.expected_bytes.size());
        EXPECT_EQ(std::string(buffer, shown), c.expected_bytes.substr(0, shown))
            << "size " << c.size;
        EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer: size " << c.size;
    }
    // An empty list is still ended by two NULs, so a caller that walks the names stops at once.
    char empty[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(copy_list({}, empty, 4), 0);
    EXPECT_EQ(empty[0], '\0');
    EXPECT_EQ(empty[1], '\0');
}

// Leading blanks and one sign are accepted, and reading stops at the first character that is no
// digit: "0x10" gives 0 and "- 5" gives 0. Numbers are decimal despite leading zeros, so "00033"
// is 33. Results wrap to 16 bits, with 65536 becoming 0 and -1 becoming 0xFFFF.
TEST(ProfileText, ParseInt) {
    struct Case {
        const char* value;
        unsigned short expected;
    } cases[] = {
        {"102", 102},    {"102abc", 102},    {"  7", 7},       {"+5", 5},
        {"-1", 0xFFFF},  {"-32768", 0x8000}, {"65535", 65535}, {"65536", 0},
        {"70000", 4464}, {"abc", 0},         {"", 0},          {"- 5", 0},
        {"1 2", 1},      {"0x10", 0},        {"00033", 33},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_int(c.value), c.expected) << '"' << c.value << '"';
}

// A new section is set off by an empty line unless the file is empty or already ends in one, and a
// missing final line end is added first. A new key follows the section's last entry, or its header
// if it has none. Rewriting a key keeps its spelling but not the blanks: "  Key = old " becomes
// "Key=new". Lines written here end in CRLF even in an LF file.
TEST(ProfileText, SetValueCreatesWhatIsMissing) {
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    } cases[] = {
        {"empty file", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"new section after an empty line", "[A]\r\nx=1\r\n", "S", "k", "v",
         "[A]\r\nx=1\r\n\r\n[S]\r\nk=v\r\n"},
        {"file ending in an empty line", ";c\r\n\r\n", "S", "k", "v", ";c\r\n\r\n[S]\r\nk=v\r\n"},
        {"file without a final line end", "[A]\r\nx=1", "S", "k", "v",
         "[A]\r\nx=1\r\n\r\n[S]\r\nk=v\r\n"},
        {"new key after the last entry, before blanks and comments",
         "[S]\r\na=1\r\n;note\r\n\r\n[T]\r\n", "s", "b", "2",
         "[S]\r\na=1\r\nb=2\r\n;note\r\n\r\n[T]\r\n"},
        {"new key in an empty section", "[S]\r\n\r\n[T]\r\n", "S", "b", "2",
         "[S]\r\nb=2\r\n\r\n[T]\r\n"},
        {"section header last without line end", "[S]", "S", "b", "2", "[S]\r\nb=2\r\n"},
        {"existing key rewritten in place, spelling kept", "[S]\r\n  Key = old \r\nz=1\r\n", "s",
         "KEY", "new", "[S]\r\nKey=new\r\nz=1\r\n"},
        {"empty value keeps key=", "[S]\r\nk=v\r\n", "S", "k", "", "[S]\r\nk=\r\n"},
        {"LF file: other lines keep their LF", "[S]\na=1\n", "S", "b", "2", "[S]\na=1\nb=2\r\n"},
        {"commented key is no entry: new key after the header", "[S]\r\n;k=1\r\n", "S", "k", "2",
         "[S]\r\nk=2\r\n;k=1\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(set_value(c.before, c.section, c.key, c.value), c.after) << c.name;
}

TEST(ProfileText, DeleteKeyAndSection) {
    const std::string file = "; head\r\n[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n";
    // Names match without case, and only the entry's own line goes.
    EXPECT_EQ(delete_key(file, "a", "X"), "; head\r\n[A]\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    // The key z exists, but in section B: a deletion must not stray into the next section.
    EXPECT_FALSE(delete_key(file, "A", "z"));
    EXPECT_FALSE(delete_key(file, "C", "x"));
    // The empty line that closes the section goes with it, while the comment above the header
    // stays.
    EXPECT_EQ(delete_section(file, "A"), "; head\r\n[B]\r\nz=3\r\n");
    // The empty line before [B] belongs to section A, so it is left at the end of the file.
    EXPECT_EQ(delete_section(file, "b"), "; head\r\n[A]\r\nx=1\r\ny=2\r\n\r\n");
    EXPECT_FALSE(delete_section(file, "C"));
    // No section of the name may be left to read from.
    auto twice = delete_section("[A]\r\nx=1\r\n[B]\r\n[a]\r\nx=2\r\n", "A");
    // Both [A] and [a] are gone; had only the first been removed, x would read as 2.
    EXPECT_EQ(twice, "[B]\r\n");
}

TEST(ProfileText, ForeignLinesSurviveARoundOfEdits) {
    // Odd bytes, tabs, comments and unknown keys of another program must come back as they
    // were after the installer's kind of edits.
    const std::string foreign = "; written by hand\t\r\n"
                                "[UserPay]\r\n"
                                "DealerName =  \xC9tienne\r\n"
                                "Unknown\t= keep me \r\n"
                                "\r\n"
                                "[Other]\n"
                                "weird line\n"
                                "k=v\n";
    // CardName goes in after the Unknown line, and deleting it later must bring the section back
    // byte for byte.
    std::string file = set_value(foreign, "UserPay", "CardName", "8100");
    file = set_value(file, "Installations", "TotalInst", "1");
    // Dereferenced without a check, which holds because the key was added by the line before.
    file = *delete_key(file, "Installations", "TotalInst");
    file = *delete_key(file, "UserPay", "CardName");
    // Deleting the last key leaves its section in place, so the header and the empty line put
    // before it are the only trace of the edits.
    EXPECT_EQ(file, foreign + "\r\n[Installations]\r\n");
    // The byte C9 lies outside ASCII and must come through unchanged; the escape ends before the
    // t, which is no hex digit.
    EXPECT_EQ(find_value(file, "UserPay", "DealerName"), "\xC9tienne");
}

} // namespace
