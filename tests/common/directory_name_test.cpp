/*
 * Checks how a typed directory name is split into a root and components, how each component is cut
 * to 8.3 form, and how a whole name is normalized in place. SplitPathRoot sets a position that
 * each NextPathComponent call then moves on, so the split has to come first. The normalization
 * tests pass Question::ask as the callback; it records the changed name and returns the preset
 * answer. That answer and record are static, so the fixture resets them before each test.
 */
#include "common/paths.h"
#include "exact_buffer.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Separators lead the component they precede, so the root followed by its components spells the
// path again. A network path gives up just its first backslash as root, which leaves \SERVER as an
// ordinary component, and a doubled or trailing separator yields a component that is a lone
// backslash.
TEST(DirectoryName, SplitIntoRootAndComponents) {
    struct Case {
        const char* path;
        PathRootKind kind;
        const char* root;
        std::vector<std::string> components;
    } cases[] = {
        {"C:\\QLX4\\DATA", PathRootOther, "C:", {"\\QLX4", "\\DATA"}},
        {"\\\\SERVER\\SHARE", PathRootNetwork, "\\", {"\\SERVER", "\\SHARE"}},
        {"QLX4\\DATA", PathRootOther, "", {"QLX4", "\\DATA"}},
        {"\\QLX4", PathRootOther, "", {"\\QLX4"}},
        {"C:\\X\\", PathRootOther, "C:", {"\\X", "\\"}},
        {"C:\\\\X", PathRootOther, "C:", {"\\", "\\X"}},
        {"C:X", PathRootOther, "C:", {"X"}},
        {"C:", PathRootOther, "C:", {}},
        {"", PathRootOther, "", {}},
    };
    for (const auto& c : cases) {
        // Starts at a value no row expects, so a split that never sets the position fails even
        // where the root is empty and 0 is right.
        int position = -1;
        ExactBuffer root("", PathRootSize);
        EXPECT_EQ(SplitPathRoot(&position, c.path, root.data(), root.size()), c.kind) << c.path;
        EXPECT_EQ(root.text(), c.root) << c.path;
        EXPECT_EQ(position, static_cast<int>(strlen(c.root))) << c.path;
        std::vector<std::string> components;
        // The limit of ten ends the loop if a component fails to move the position; the comparison
        // below then reports the row instead of the test hanging.
        while (c.path[position] != '\0' && components.size() < 10) {
            ExactBuffer component("", 32);
            NextPathComponent(&position, c.path, component.data(), component.size());
            components.push_back(component.text());
        }
        EXPECT_EQ(components, c.components) << c.path;
    }
}

// Three bytes hold the backslash, one letter and the NUL. The position still reaches 6, the index
// of the second backslash, so the next call starts at \F and not in the middle of ABCDE.
TEST(DirectoryName, ComponentCutByItsBufferStillMovesPastTheWholeName) {
    const char* path = "\\ABCDE\\F";
    int position = 0;
    ExactBuffer component("", 3);
    NextPathComponent(&position, path, component.data(), component.size());
    EXPECT_EQ(component.text(), "\\A");
    EXPECT_EQ(position, 6);
}

// Nine characters are kept before the extension: position 0, normally the backslash, and eight of
// the name. The last dot starts the extension, of which three characters stay; earlier dots become
// underscores, so \A.B.C turns into \A_B.C.
TEST(DirectoryName, MakeShortComponent) {
    struct Case {
        const char* component;
        const char* expected;
    } cases[] = {
        {"\\LONGDIRECTORYNAME", "\\LONGDIRE"},
        {"\\A.B.C", "\\A_B.C"},
        {"\\NAME.LONGEXT", "\\NAME.LON"},
        {"\\MY DIR", "\\MY_DIR"},
        {"\\VERYLONGNAME.EXTENSION", "\\VERYLONG.EXT"},
        {"\\12345678.123", "\\12345678.123"},
        {"\\A..B", "\\A_.B"},
        {"\\ABC.", "\\ABC."},
        {"\\", "\\"},
        {"", ""},
        // Position 0 is neither tested nor freed from the count of nine.
        {"?AB", "?AB"},
        {"LONGDIRECTORY", "LONGDIREC"},
        // A dot at position 0 starts no extension.
        {".LONGDIRECTORY", ".LONGDIRE"},
        {"\\\xC9T\xC9.\xE0\xE0\xE0\xE0", "\\\xC9T\xC9.\xE0\xE0\xE0"},
    };
    for (const auto& c : cases) {
        // The buffer has no spare byte, so the shortening must work in place and never lengthen
        // the text.
        ExactBuffer buffer(c.component);
        MakeShortComponent(buffer.data());
        EXPECT_EQ(buffer.text(), c.expected) << c.component;
    }
}

TEST(DirectoryName, EveryInvalidCharacterBecomesAnUnderscore) {
    // Pins the length of the list, so that a character added or dropped there is noticed here.
    ASSERT_EQ(strlen(InvalidNameChars), 16u);
    for (const char* c = InvalidNameChars; *c != '\0'; ++c) {
        // The character under test goes to position 2, since position 0 is exempt from the check.
        std::string component = std::string("\\A") + *c + "B";
        ExactBuffer buffer(component);
        MakeShortComponent(buffer.data());
        EXPECT_EQ(buffer.text(), "\\A_B") << "character " << *c;
    }
    // Bytes that must pass unchanged: a single dot, a hyphen, a tab and bytes above 0x7F. The
    // literals are split before the B because it would otherwise be read as another digit of the
    // hex escape.
    for (const char* kept : {"\\A.B", "\\A-B", "\\A\tB",
                             "\\A\x80"
                             "B",
                             "\\A\xFF"
                             "B"}) {
        ExactBuffer buffer(kept);
        MakeShortComponent(buffer.data());
        EXPECT_EQ(buffer.text(), kept);
    }
}

// The installer's question, answered as the test says, remembering what it was asked.
struct Question {
    // The callback receives nothing but the text, so its answer and its record have to be static.
    static inline int answer = 0;
    static inline std::vector<std::string> asked;
    static int ask(const char* changed) {
        asked.emplace_back(changed);
        return answer;
    }
};

class NormalizeDirectoryNameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Question::answer = 0;
        Question::asked.clear();
    }
};

// The question comes once, after all changes, and only when the result differs from what was
// entered; trailing spaces alone are enough. Upper-casing touches ASCII letters only, so the byte
// E9 stays.
TEST_F(NormalizeDirectoryNameTest, InstallerForm) {
    struct Case {
        const char* entered;
        NetworkPaths network;
        int result;
        const char* name;     // afterwards
        const char* question; // what the user was asked, or null
    } cases[] = {
        {"c:\\psfonts", NetworkPathsRefused, 0, "C:\\PSFONTS", "C:\\PSFONTS"},
        {"C:\\PSFONTS", NetworkPathsRefused, 0, "C:\\PSFONTS", nullptr},
        {"C:\\X\\", NetworkPathsRefused, 0, "C:\\X\\", nullptr},
        {"  C:\\X", NetworkPathsRefused, 0, "C:\\X", "C:\\X"},
        {"C:\\X  ", NetworkPathsRefused, 0, "C:\\X", "C:\\X"},
        {"C:\\MY DIR\\VERYLONGNAME.EXTENSION", NetworkPathsRefused, 0, "C:\\MY_DIR\\VERYLONG.EXT",
         "C:\\MY_DIR\\VERYLONG.EXT"},
        {"C:\\QLX4\\DATA", NetworkPathsRefused, 0, "C:\\QLX4\\DATA", nullptr},
        {"d:fonts", NetworkPathsRefused, 0, "D:FONTS", "D:FONTS"},
        {"C:\\caf\xE9\\\xE0", NetworkPathsRefused, 0, "C:\\CAF\xE9\\\xE0", "C:\\CAF\xE9\\\xE0"},
        // Too short, counted after the leading spaces: refused without a question.
        {"C", NetworkPathsRefused, -1, "C", nullptr},
        {"    ", NetworkPathsRefused, -1, "", nullptr},
        {"   C", NetworkPathsRefused, -1, "C", nullptr},
        {"", NetworkPathsRefused, -1, "", nullptr},
        // A network path needs DOS 7; refused, it stays trimmed and upper-cased.
        {" \\\\server\\share ", NetworkPathsRefused, -1, "\\\\SERVER\\SHARE", nullptr},
        {"\\\\server\\share\\longdirectory", NetworkPathsAllowed, 0, "\\\\SERVER\\SHARE\\LONGDIRE",
         "\\\\SERVER\\SHARE\\LONGDIRE"},
        {"\\\\SERVER\\SHARE", NetworkPathsAllowed, 0, "\\\\SERVER\\SHARE", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("entered \"") + c.entered + "\"");
        // All rows share one test, so SetUp does not clear the record between them.
        Question::asked.clear();
        ExactBuffer name(c.entered);
        EXPECT_EQ(NormalizeDirectoryNameFor(name.data(), Question::ask, c.network), c.result);
        EXPECT_EQ(name.text(), c.name);
        // With no question expected the list stays empty, so the comparison also catches a
        // question too many.
        std::vector<std::string> expected_questions;
        if (c.question != nullptr) {
            expected_questions.emplace_back(c.question);
        }
        EXPECT_EQ(Question::asked, expected_questions);
    }
}

// A refused question restores the entered text, spaces and case included, unlike a name refused as
// too short or as a network path, which stays trimmed.
TEST_F(NormalizeDirectoryNameTest, CancelGivesBackExactlyWhatWasEntered) {
    Question::answer = -1;
    for (const char* entered : {"c:\\psfonts", "  C:\\X  ", "C:\\LONGDIRECTORYNAME"}) {
        ExactBuffer name(entered);
        EXPECT_EQ(NormalizeDirectoryNameFor(name.data(), Question::ask, NetworkPathsRefused), -1);
        EXPECT_EQ(name.text(), entered);
    }
    EXPECT_EQ(Question::asked.size(), 3u);
}

// Only -1 is shown to refuse; 2 accepts just as 0 does in the other tests.
TEST_F(NormalizeDirectoryNameTest, AnyAnswerButRefusalAccepts) {
    Question::answer = 2;
    ExactBuffer name("c:\\x");
    EXPECT_EQ(NormalizeDirectoryNameFor(name.data(), Question::ask, NetworkPathsRefused), 0);
    EXPECT_EQ(name.text(), "C:\\X");
}

// Without a callback the changes are simply kept.
TEST_F(NormalizeDirectoryNameTest, UtilityFormNeverAsksNorRestores) {
    ExactBuffer name("  c:\\psfonts\\longdirectory ");
    EXPECT_EQ(NormalizeDirectoryNameFor(name.data(), nullptr, NetworkPathsRefused), 0);
    EXPECT_EQ(name.text(), "C:\\PSFONTS\\LONGDIRE");
}

// The entered name has 3 + 150 + 1 + 300 = 454 characters. Eight of the Bs survive, so at least
// 162 characters must get through before any cut.
TEST_F(NormalizeDirectoryNameTest, NameLongerThanTheWorkingBuffersIsCutNotOverrun) {
    std::string entered = "c:\\" + std::string(150, 'a') + "\\" + std::string(300, 'b');
    ExactBuffer name(entered);
    EXPECT_EQ(NormalizeDirectoryNameFor(name.data(), nullptr, NetworkPathsRefused), 0);
    EXPECT_EQ(name.text(), "C:\\AAAAAAAA\\BBBBBBBB");

    Question::answer = -1;
    ExactBuffer refused(entered);
    EXPECT_EQ(NormalizeDirectoryNameFor(refused.data(), Question::ask, NetworkPathsRefused), -1);
    // The text given back is itself cut to the working size, so an exact restore holds only for
    // names of at most NormalizeBufferSize - 1 characters.
    EXPECT_EQ(refused.text(), entered.substr(0, NormalizeBufferSize - 1));
}

} // namespace
