// The utility's compiled resources: every message and dialog in its three languages, the help
// texts in the form the main dialog shows them, and the keyboard rules the templates carry.
#include "kernel/kernel.h"
#include "rc/compiled_resources.h"
#include "rc/dialog_template.h"
#include "rc/module_resources.h"

#include <win16/kernel.h>
#include <win16/resource.h>
#include <win16/styles.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

QUILLEX_RESOURCES(kestrim);

namespace {

int no_entry(HINSTANCE, HINSTANCE, LPSTR, int) {
    return 0;
}

// Every test gets its own kernel with the compiled resources registered as module KESTRIM.
// Starting a task of that module yields the instance handle through which all resources are then
// looked up.
class UtilityResources : public ::testing::Test {
  protected:
    UtilityResources() : m_scope(m_kernel) {
        m_kernel.modules().add(
            {"KESTRIM", no_entry, quillex_resources_kestrim, quillex_resources_kestrim_size});
        m_instance = m_kernel.start_task("KESTRIM", "D:\\KESTRIM.EXE")->instance;
    }
    // Texts go through LoadString, as a program would load them. The buffer holds 249 characters
    // and the ending NUL, so a longer message would come back cut short.
    std::string text(UINT id) {
        char buffer[250];
        LoadString(m_instance, id, buffer, sizeof buffer);
        return buffer;
    }
    // Type 5 is the standard dialog resource type. A number that is not found gives an empty
    // optional, which lets a test check that a dialog is absent as well as present.
    std::optional<rc::DialogTemplate> dialog(uint16_t number) {
        auto found = rc::find_module_resource(m_instance, rc::ResourceId(uint16_t{5}),
                                              rc::ResourceId(number));
        if (!found)
            return std::nullopt;
        return rc::DialogTemplate::parse(found->resource.data);
    }
    // The kernel must stay declared before the scope: members are built in this order and
    // destroyed in reverse, so the scope never refers to a kernel that is not there.
    kernel::Kernel m_kernel;
    kernel::KernelScope m_scope;
    HINSTANCE m_instance = 0;
};

TEST_F(UtilityResources, EveryMessageExistsInEachLanguage) {
    // These are the numbers of the first language; the other two follow directly. Message 3010,
    // for example, is also checked as 3011 and 3012.
    const UINT messages[] = {3010, 3020, 3030, 3040, 3050, 3060, 3090, 4010,
                             4020, 4030, 5020, 5030, 5040, 5050, 5060, 5070};
    for (UINT message : messages)
        for (UINT language = 0; language < 3; ++language)
            EXPECT_FALSE(text(message + language).empty()) << message + language;
    // 5073 is 5070 + 3, the place where a fourth language of the last message would be.
    EXPECT_TRUE(text(5073).empty()) << "no fourth language";
}

// The texts that a path follows directly, and those whose quotes or spacing are easy to lose.
TEST_F(UtilityResources, MessageTextsKeepTheirSpacesAndQuotes) {
    struct Case {
        UINT id;
        const char* text;
    };
    // The comparison is exact, so a lost space at the end fails: 3040 ends in one, while 5042 ends
    // in its colon. In 3011, \xE9 is a single byte, the e with an acute accent in the Windows
    // character set.
    const Case cases[] = {
        {3040, "Now backing up QLX to "},
        {3041, "Sauvegarde de QLX vers "},
        {3042, "Die Sicherungskopie von Quillex wird angelegt auf: "},
        {5040, "Now restoring QLX from "},
        {5041, "Restauration de QLX depuis "},
        {5042, "Quillex wird wiederhergestellt von:"},
        {5060, "Restoration failed because backup image was invalid or there was insufficient "
               "room on the target drive.  Please correct the problem and select OK to try "
               "again."},
        {3032, "Klicken Sie auf \"OK\", um mit dem Anlegen der Sicherungskopie zu beginnen, "
               "klicken Sie auf \"Abbrechen\", um die Operation zu beenden."},
        {3011, "Quillex n'est pas install\xE9."},
        {5070, "Can't uninstall while Quillex applications are running."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.id), c.text) << c.id;
}

TEST_F(UtilityResources, HelpTextsAreNulEndedLinesWithCarriageReturns) {
    struct Case {
        uint16_t number;
        int lines;
    };
    // The line counts are fixed, so a help text that gains or loses a line needs its number
    // changed here.
    const Case cases[] = {{20000, 28}, {20001, 26}, {20002, 32}};
    for (const Case& c : cases) {
        HRSRC found = FindResource(m_instance, MAKEINTRESOURCE(c.number), MAKEINTRESOURCE(268));
        ASSERT_NE(found, 0) << c.number;
        const DWORD size = SizeofResource(m_instance, found);
        HGLOBAL loaded = LoadResource(m_instance, found);
        const char* data = static_cast<const char*>(LockResource(loaded));
        ASSERT_NE(data, nullptr) << c.number;
        // The string is built with the resource's size, so that the NUL at the end is part of it
        // and can be checked.
        const std::string help(data, size);
        EXPECT_EQ(help.back(), '\0') << c.number;
        // The first NUL must be the last byte. An earlier one would cut the text off for code that
        // reads it as a C string.
        EXPECT_EQ(help.find('\0'), size - 1) << c.number;
        int lines = 0;
        for (size_t i = 0; i < help.size(); ++i) {
            if (help[i] == '\n') {
                ++lines;
                EXPECT_EQ(help[i - 1], '\r') << c.number << " line " << lines;
            }
        }
        EXPECT_EQ(lines, c.lines) << c.number;
        // The length 3 is needed here: without it the expected string would stop at its NUL and
        // hold only the line break.
        EXPECT_EQ(help.substr(help.size() - 3), std::string("\r\n\0", 3))
            << c.number << ": last line ended";
        FreeResource(loaded);
    }
}

// The help field wraps the text itself: a line break ends a paragraph, a list item or a
// heading, never a line in the middle of a sentence.
TEST_F(UtilityResources, HelpTextsBreakLinesOnlyBetweenParagraphs) {
    for (uint16_t number = 20000; number <= 20002; ++number) {
        HRSRC found = FindResource(m_instance, MAKEINTRESOURCE(number), MAKEINTRESOURCE(268));
        ASSERT_NE(found, 0) << number;
        HGLOBAL loaded = LoadResource(m_instance, found);
        // Without a size the copy ends at the first NUL, so help holds the text alone. It is
        // complete before the resource is freed on the next line.
        const std::string help(static_cast<const char*>(LockResource(loaded)));
        FreeResource(loaded);
        size_t start = 0;
        // Each step takes the text up to the next line break and goes on two bytes after it, past
        // both the carriage return and the line feed. Anything after the last break would not be
        // looked at, but the test above requires the text to end with one.
        for (size_t end; (end = help.find("\r\n", start)) != std::string::npos; start = end + 2) {
            const std::string line = help.substr(start, end - start);
            if (line.empty())
                continue;
            // A line counts as a heading when it has no letter from a to z. Any other line, list
            // items included, must end in one of the four marks below, which a line broken in
            // mid-sentence would normally lack.
            const bool heading =
                std::none_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; });
            const bool ended = std::string(".:!?").find(line.back()) != std::string::npos;
            EXPECT_TRUE(heading || ended) << number << ": \"" << line << "\"";
        }
    }
}

TEST_F(UtilityResources, EveryDialogExistsInEachLanguage) {
    const uint16_t dialogs[] = {200, 300, 320, 400, 500};
    for (uint16_t base : dialogs)
        for (uint16_t language = 0; language < 3; ++language)
            EXPECT_TRUE(dialog(static_cast<uint16_t>(base + language))) << base + language;
    // 203 is 200 + 3, where a fourth language of the main dialog would be.
    EXPECT_FALSE(dialog(203));
}

// Exit, the default button, must be the first tab stop so that it has the focus at the start
// and Enter ends the utility; only the main dialog has a system menu.
TEST_F(UtilityResources, MainDialogOpensOnExitAndOperationDialogsHaveNoSystemMenu) {
    for (uint16_t number = 200; number <= 202; ++number) {
        auto main = dialog(number);
        ASSERT_TRUE(main) << number;
        EXPECT_TRUE(main->style & WS_SYSMENU) << number;
        const rc::DialogControl* first_stop = nullptr;
        // Controls are walked in template order, which is also the tab order, so the first one
        // with WS_TABSTOP is the one that gets the focus when the dialog opens.
        for (const auto& control : main->controls) {
            if (control.style & WS_TABSTOP) {
                first_stop = &control;
                break;
            }
        }
        ASSERT_NE(first_stop, nullptr) << number;
        EXPECT_EQ(first_stop->id, 2) << number;
        // The low four bits of a button's style hold its kind. The mask drops the other bits, such
        // as WS_TABSTOP, which would make a plain comparison fail.
        EXPECT_EQ(first_stop->style & 0x0F, BS_DEFPUSHBUTTON) << number;
    }
    // The numbers are the bases 300, 320, 400 and 500, each with its three languages. A new
    // operation dialog has to be added here by hand to be checked.
    for (uint16_t number : {300, 301, 302, 320, 321, 322, 400, 401, 402, 500, 501, 502}) {
        auto operation = dialog(number);
        ASSERT_TRUE(operation) << number;
        EXPECT_FALSE(operation->style & WS_SYSMENU) << number;
        EXPECT_EQ(operation->point_size, 8) << number;
        EXPECT_EQ(operation->font_name, "Helv") << number;
    }
}

// The success box has OK only: with no control 2, Escape closes nothing.
TEST_F(UtilityResources, SuccessBoxHasNoCancelButton) {
    for (uint16_t number = 320; number <= 322; ++number) {
        auto box = dialog(number);
        ASSERT_TRUE(box) << number;
        for (const auto& control : box->controls)
            EXPECT_NE(control.id, 2) << number;
    }
}

} // namespace
