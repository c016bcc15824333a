/*
 * Checks how the installer finds its texts by number and language, what it gives for a number
 * without a text, and that two kinds of text can be held at once. The language is the global
 * LanguageOffset, which the tests set directly and the fixture sets back to 0 before each one. The
 * texts come from the module's resources, found through the task that the fixture starts.
 */
#include "installer_fixture.h"

#include <cstring>
#include <string>

namespace {

using install_test::InstallerFixture;
using TextsTest = InstallerFixture;

TEST_F(TextsTest, MessagesComeInTheChosenLanguage) {
    struct Case {
        int16_t language;
        int message;
        // Some literals are split because a hex escape takes in every hex digit after it: unsplit,
        // \x92 and the a of "application" would be read as one number.
        const char* text; // cp1252
    } cases[] = {
        {0, 36, "Installation failure."},
        {1, 36, "Erreur d'installation."},
        {2, 36, "Die Installation konnte nicht durchgef\xFChrt werden."},
        {0, 30, "Installation of %s is not finished.\nStop installation?"},
        {2, 0, "\"%s\" l\xE4uft bereits."},
        {1, 43,
         "Le CD-ROM ne contient pas la m\xEAme application que l\x92"
         "application "
         "pr\xE9"
         "c\xE9"
         "dente."},
        {0, 41, "Previous installation is corrupt.\rThe following file(s) should be removed:\n%s"},
        {1, 45, "R\xE9pertoire de destination chang\xE9 en :\n%s)"},
    };
    for (const auto& c : cases) {
        install::LanguageOffset = c.language;
        EXPECT_STREQ(install::GetMessageText(c.message), c.text) << c.language << "/" << c.message;
    }
}

TEST_F(TextsTest, NumbersWithoutAMessageFallBack) {
    // 47 and -1 lie outside the numbers in use, while 2 and 44 are gaps between them; 45, checked
    // last, has a text again.
    struct Case {
        int message;
        const char* text;
    } cases[] = {
        {47, "Message 47"},
        {-1, "Message -1"},
        {2, "Message 2"},
        {44, "Message 44"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(install::GetMessageText(c.message), c.text) << c.message;
    EXPECT_STRNE(install::GetMessageText(45), "Message 45");
}

TEST_F(TextsTest, EveryMessageOfTheTableExistsInThreeLanguages) {
    const int messages[] = {0,  1,  3,  4,  5,  6,  7,  8,  15, 22, 23, 24, 25, 27,
                            28, 30, 32, 33, 34, 35, 36, 37, 38, 41, 42, 43, 45, 46};
    for (int16_t language = 0; language < 3; ++language) {
        install::LanguageOffset = language;
        for (int n : messages) {
            char fallback[16];
            std::snprintf(fallback, sizeof fallback, "Message %d", n);
            // Only the difference from the fallback is checked, not the wording.
            EXPECT_STRNE(install::GetMessageText(n), fallback) << language << "/" << n;
        }
    }
}

TEST_F(TextsTest, TextsAndCaptionsUseTheirOwnBuffers) {
    install::LanguageOffset = 1;
    const char* text = install::GetText(240);
    const char* caption = install::GetCaptionText(250);
    EXPECT_NE(text, caption);
    // Compared after both calls: with one shared buffer, the caption would have replaced the text
    // by now.
    EXPECT_STREQ(text, "Impossible d'installer Korvu Folivo Reader.");
    EXPECT_STREQ(caption, "Erreur d'installation");
}

} // namespace
