/*
 * Pins the text helpers beneath the path code: character classes, bounded copying and appending,
 * joining with one separator, and trimming of separators and white space. The bounded forms cut
 * what does not fit and return their destination, while the whole forms return whether the result
 * fitted and otherwise leave the text alone. The whole forms are judged against JoinPath run in a
 * roomy buffer, so a change to JoinPath shifts what their test expects as well.
 */
#include "common/paths.h"
#include "exact_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Covers all 256 byte values. Bytes from 0x80 up are negative where char is signed, and they must
// be neither letters nor white space, whatever the locale says.
TEST(PathText, CharacterClassesAreAsciiOnly) {
    // The counter is an int because a char could never reach 256 and end the loop.
    for (int b = 0; b < 256; ++b) {
        char c = static_cast<char>(b);
        bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        bool space = b == ' ' || (b >= 9 && b <= 13);
        EXPECT_EQ(IsLetterChar(c), letter) << "byte " << b;
        EXPECT_EQ(IsWhiteSpaceChar(c), space) << "byte " << b;
    }
}

// An ASCII letter with a colon right after it counts, and whatever follows is ignored. Null is
// accepted and is not a drive.
TEST(PathText, IsDriveSpec) {
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {
        {"C:", true}, {"c:\\X", true}, {"1:", false}, {"\xC4:", false},
        {"C", false}, {"", false},     {":C", false}, {"CC:", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsDriveSpec(c.text), c.expected) << c.text;
    }
    EXPECT_FALSE(IsDriveSpec(nullptr));
}

// The size is that of the whole buffer, not the room left. With AB in 5 bytes there is room for 5
// - 2 - 1 = 2 more characters, so CDE arrives as CD.
TEST(PathText, AppendBoundedKeepsWithinTheBuffer) {
    struct Case {
        const char* dest;
        const char* source;
        size_t size;
        const char* expected;
    } cases[] = {
        {"AB", "CD", 5, "ABCD"},
        {"AB", "CDE", 5, "ABCD"},
        {"ABCD", "X", 5, "ABCD"},
        {"", "XYZ", 1, ""},
        {"A", "", 5, "A"},
        {"", "XYZ", 3, "XY"},
        {"C:\\", "\xE9t\xE9", 8, "C:\\\xE9t\xE9"},
    };
    for (const auto& c : cases) {
        ExactBuffer buffer(c.dest, c.size);
        EXPECT_EQ(AppendBounded(buffer.data(), c.source, buffer.size()), buffer.data());
        EXPECT_EQ(buffer.text(), c.expected) << c.dest << " + " << c.source << " in " << c.size;
    }
}

// With no NUL in its four bytes the text counts as full: the last character gives way to the
// terminator and nothing is appended. Comparing the raw bytes shows the NUL itself, which text()
// would hide.
TEST(PathText, AppendBoundedTerminatesAnUnterminatedBuffer) {
    ExactBuffer buffer("ABCD", 4); // no room for the terminator
    AppendBounded(buffer.data(), "X", buffer.size());
    EXPECT_EQ(buffer.bytes(), std::string("ABC\0", 4));
}

// The result is always terminated, and the rest of the buffer is filled with NULs. ExactBuffer
// starts out full of # characters, so any byte left unfilled shows up in the comparison.
TEST(PathText, CopyBoundedCutsAndFillsWithNuls) {
    struct Case {
        const char* source;
        size_t size;
        std::string bytes;
    } cases[] = {
        {"ABCDEF", 4, std::string("ABC\0", 4)}, {"A", 5, std::string("A\0\0\0\0", 5)},
        {"ABC", 1, std::string("\0", 1)},       {"", 3, std::string("\0\0\0", 3)},
        {"ABC", 4, std::string("ABC\0", 4)},
    };
    for (const auto& c : cases) {
        ExactBuffer buffer("", c.size);
        EXPECT_EQ(CopyBounded(buffer.data(), c.source, buffer.size()), buffer.data());
        EXPECT_EQ(buffer.bytes(), c.bytes) << c.source << " in " << c.size;
    }
}

// Exactly one separator ends up between path and name, whichever side brings it, and a slash
// counts as one. An empty path takes a name with a drive as it is and puts a backslash before any
// other. When cutting, ABCDE in 8 bytes has room for the backslash, one letter and the NUL, giving
// ABCDE\X.
TEST(PathText, JoinPath) {
    struct Case {
        const char* path;
        const char* name;
        size_t size; // 0: 128
        const char* expected;
    } cases[] = {
        {"C:\\QLX4", "PEND", 0, "C:\\QLX4\\PEND"},
        {"C:\\QLX4\\", "\\PEND", 0, "C:\\QLX4\\PEND"},
        {"C:\\QLX4\\", "PEND", 0, "C:\\QLX4\\PEND"},
        {"C:\\QLX4", "\\PEND", 0, "C:\\QLX4\\PEND"},
        {"C:/QLX4/", "/PEND", 0, "C:/QLX4/PEND"},
        {"D:\\", "\\FREE\\PC\\README.WRI", 0, "D:\\FREE\\PC\\README.WRI"},
        {"", "C:\\X", 0, "C:\\X"},
        {"", "X", 0, "\\X"},
        {"", "\\X", 0, "\\X"},
        {"C:\\X", "", 0, "C:\\X"},
        // Room: a full path stays as it is; the backslash comes before a cut name.
        {"ABCDEFG", "\\Y", 8, "ABCDEFG"},
        {"ABCDEF\\", "\\Y", 8, "ABCDEF\\"},
        {"ABCDEF", "XYZ", 8, "ABCDEF\\"},
        {"ABCDE", "XYZ", 8, "ABCDE\\X"},
        {"AB\\", "\\XYZ", 6, "AB\\X"},
        {"AB", "\\XYZ", 6, "AB\\XY"},
        {"", "C:\\LONG", 4, "C:\\"},
        {"", "LONG", 3, "\\L"},
    };
    for (const auto& c : cases) {
        ExactBuffer buffer(c.path, c.size == 0 ? 128 : c.size);
        EXPECT_EQ(JoinPath(buffer.data(), c.name, buffer.size()), buffer.data());
        EXPECT_EQ(buffer.text(), c.expected) << c.path << " + " << c.name << " in " << c.size;
    }
    // A null name is accepted and adds nothing, not even a separator.
    ExactBuffer buffer("C:\\X");
    JoinPath(buffer.data(), nullptr, buffer.size());
    EXPECT_EQ(buffer.text(), "C:\\X");
}

// The all-or-nothing forms, in every buffer size around the result's: the whole result where
// it fits (the join as JoinPath makes it with room to spare), the text untouched where it does
// not, and never a byte past the buffer.
TEST(PathText, WholeFormsWriteAllOrNothing) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\QLX4", "PEND"},
        {"C:\\QLX4\\", "\\PEND"},
        {"C:\\QLX4\\", "PEND"},
        {"C:/QLX4/", "/PEND"},
        {"", "C:\\X"},
        {"", "X"},
        {"C:\\", "\\"},
        {"C:\\X", ""},
        {"", ""},
        {"D:", "\\DISK_ID"},
        {"C:\\\xE9t\xE9", "\xC4"},
        {"ABCDEFG", "\\Y"},
    };
    for (const Case& c : cases) {
        ExactBuffer roomy(c.path, 128);
        JoinPath(roomy.data(), c.name, roomy.size());
        const std::string joined = roomy.text();
        // The plain append neither adds nor drops a separator, so it can be one character shorter
        // or longer than the join: for C:\QLX4 and PEND it is 11 against 12.
        const std::string appended = std::string(c.path) + c.name;
        // Starts where the path just fits with its NUL and ends where even a join that adds a
        // backslash fits. For C:\QLX4 and PEND the sizes run from 8 to 13: the append succeeds
        // from 12, the join only at 13.
        for (size_t size = strlen(c.path) + 1; size <= appended.size() + 2; ++size) {
            const std::string at =
                std::string(c.path) + " + " + c.name + " in " + std::to_string(size);
            ExactBuffer join(c.path, size);
            // Strictly less, because the NUL needs a byte of its own.
            const bool join_fits = joined.size() < size;
            EXPECT_EQ(JoinWhole(join.data(), c.name, join.size()), join_fits) << at;
            EXPECT_EQ(join.text(), join_fits ? joined : c.path) << at;
            ExactBuffer append(c.path, size);
            const bool append_fits = appended.size() < size;
            EXPECT_EQ(AppendWhole(append.data(), c.name, append.size()), append_fits) << at;
            EXPECT_EQ(append.text(), append_fits ? appended : c.path) << at;
        }
    }
    ExactBuffer full("ABCD", 4); // not terminated inside its buffer: nothing fits after it
    EXPECT_FALSE(AppendWhole(full.data(), "", full.size()));
    EXPECT_FALSE(JoinWhole(full.data(), "X", full.size()));
    EXPECT_EQ(full.bytes(), "ABCD");
}

// All trailing separators go, except the one that makes a root. A bare drive gains its backslash
// only if 4 bytes are there for three characters and the NUL. The row with 1: shows that any
// character before the colon will do here, unlike in IsDriveSpec.
TEST(PathText, StripTrailingSeparators) {
    struct Case {
        const char* path;
        size_t size; // 0: just the text
        const char* expected;
    } cases[] = {
        {"C:", 4, "C:\\"},
        {"C:", 0, "C:"}, // a bare drive gains its root only with room
        {"1:", 4, "1:\\"},
        {"C:\\", 0, "C:\\"},
        {"\\", 0, "\\"},
        {"C:\\\\", 0, "C:\\"},
        {"C:\\\\\\", 0, "C:\\"},
        {"C:/", 0, "C:/"},
        {"C:\\QLX4\\\\", 0, "C:\\QLX4"},
        {"C:\\QLX4/\\", 0, "C:\\QLX4"},
        {"C:\\QLX4", 0, "C:\\QLX4"},
        {"QLX4\\", 0, "QLX4"},
        {"\\\\", 0, "\\"},
        {"", 0, ""},
        {"\\QLX4\\", 0, "\\QLX4"},
    };
    for (const auto& c : cases) {
        ExactBuffer buffer(c.path, c.size);
        EXPECT_EQ(StripTrailingSeparators(buffer.data(), buffer.size()), buffer.data());
        EXPECT_EQ(buffer.text(), c.expected) << c.path << " in " << buffer.size();
    }
}

// Only the six ASCII white-space characters are trimmed, and only at the end. Bytes 0x85 and 0xA0,
// which some locales class as spaces, belong to the name.
TEST(PathText, TrimTrailingWhitespace) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"abc \t\r\n\v\f", "abc"}, {" \t ", ""},        {"", ""}, {" a", " a"},
        {"a\xA0", "a\xA0"},        {"a\x85 ", "a\x85"},
    };
    for (const auto& c : cases) {
        ExactBuffer buffer(c.text);
        EXPECT_EQ(TrimTrailingWhitespace(buffer.data()), buffer.data());
        EXPECT_EQ(buffer.text(), c.expected) << c.text;
    }
}

} // namespace
