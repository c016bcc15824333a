/*
 * Checks two early steps of the installer: turning a detection result into the first command, and
 * filling the table of install strings from install.ini. The string tests write the file to drive
 * D, open it through the DOS layer and pass the stream to ReadInstallStrings, which replaces
 * entries of the global table. As that table is shared, the fixture saves it before each test and
 * puts it back afterwards; a test that reads twice has to restore it in between.
 */
#include "installer_fixture.h"

#include <string>
#include <vector>

namespace {

using install_test::InstallerFixture;

TEST(FirstCommand, DetectionResultsMapToCommandAndMessage) {
    // Negative results end in an error exit with a message number, and -1 and -6 share message 3.
    // A result with no command of its own, such as 700, is passed on as the command.
    struct Case {
        int detection;
        WPARAM command;
        WORD message;
    } cases[] = {
        {580, install::CMD_START_INSTALL, 0}, {610, install::CMD_START_UPGRADE, 0},
        {-1, install::CMD_ERROR_EXIT, 3},     {-2, install::CMD_ERROR_EXIT, 35},
        {-3, install::CMD_ERROR_EXIT, 42},    {-4, install::CMD_ERROR_EXIT, 43},
        {-6, install::CMD_ERROR_EXIT, 3},     {700, 700, 0},
    };
    for (const auto& c : cases) {
        // 99 is no expected message, so the cases that expect 0 show that the function writes it.
        WORD message = 99;
        EXPECT_EQ(install::FirstCommandFor(c.detection, &message), c.command) << c.detection;
        EXPECT_EQ(message, c.message) << c.detection;
    }
}

class InstallStringsTest : public InstallerFixture {
  protected:
    // Returns copies of all entries, also those the file did not reach, so a later change of the
    // table does not alter an earlier result.
    std::vector<std::string> read(const std::string& bytes) {
        put("D/install.ini", bytes);
        dos::FILE* file = dos::fopen("D:\\INSTALL.INI", "rt");
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        EXPECT_NE(file, nullptr);
        install::ReadInstallStrings(file);
        dos::fclose(file);
        return {std::begin(install::InstallStrings), std::end(install::InstallStrings)};
    }
};

TEST_F(InstallStringsTest, LinesAreTakenByPositionLessTheirLastCharacter) {
    // Text mode turns each \r\n into one \n, so the character dropped is normally just the line
    // end.
    auto strings = read("Setup\r\n\r\n  blanks kept  \r\nd\r\ne\r\nf\r\nA.INI\r\nP.EXE\r\n"
                        "E:\\W\\\r\nGroup\r\nTitle\r\nLast");
    EXPECT_EQ(strings[0], "Setup");
    EXPECT_EQ(strings[1], "") << "an empty line gives an empty entry";
    EXPECT_EQ(strings[2], "  blanks kept  ");
    EXPECT_EQ(strings[6], "A.INI");
    EXPECT_EQ(strings[8], "E:\\W\\");
    EXPECT_EQ(strings[11], "Las") << "a last line without a line end loses a real character";
}

TEST_F(InstallStringsTest, ALongLineIsSplitAfter253Characters) {
    const std::string long_line(300, 'x');
    auto strings = read(long_line + "\r\nsecond\r\n");
    // The first piece has 253 characters and loses its last, a real x, leaving 252. The other 47
    // come with the line end, lose only that, and fill the next entry, which moves "second" to
    // entry 2.
    EXPECT_EQ(strings[0], std::string(252, 'x'));
    EXPECT_EQ(strings[1], std::string(300 - 253, 'x'));
    EXPECT_EQ(strings[2], "second");
}

TEST_F(InstallStringsTest, AShortFileKeepsTheDefaultsOfTheMissingLines) {
    auto strings = read("Caption\r\nCompany\r\n");
    EXPECT_EQ(strings[0], "Caption");
    EXPECT_EQ(strings[1], "Company");
    EXPECT_EQ(strings[6], "QLX4.INI");
    EXPECT_EQ(strings[11], "Quillex");
    // The first read changed entries 0 and 1; without the built-in table back in place, the empty
    // file would seem to give "Caption".
    std::copy(std::begin(m_saved_strings), std::end(m_saved_strings),
              std::begin(install::InstallStrings));
    strings = read("");
    EXPECT_EQ(strings[0], "Install");
}

// A read that fails, at the start or after some lines, leaves the file unread: the built-in
// entries stay, as for a missing file, and the caller is told.
TEST_F(InstallStringsTest, AFileWhoseReadFailsGivesNoLines) {
    // Twelve lines of 60 characters: the stream reads them in more than one piece.
    std::string bytes;
    for (int line = 0; line < install::InstallStringCount; ++line)
        bytes += std::string(60, static_cast<char>('a' + line)) + "\r\n";
    put("D/install.ini", bytes);
    for (const uint64_t failing_read : {1, 2}) {
        uint64_t reads = 0;
        // Only Read calls are counted, since && skips the increment for other services. The hook
        // refers to the local counter, so it has to be removed before this pass of the loop ends.
        m_fs->set_fault_hook([&](dos::Service service, std::string_view) {
            return service == dos::Service::Read && ++reads == failing_read
                       ? dos::DosError::AccessDenied
                       : dos::DosError::None;
        });
        dos::FILE* file = dos::fopen("D:\\INSTALL.INI", "rt");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(install::ReadInstallStrings(file), -1) << "read " << failing_read;
        dos::fclose(file);
        m_fs->set_fault_hook(nullptr);
        // On the second pass some bytes have already arrived, so this also shows that no line is
        // stored before the whole file is read.
        EXPECT_STREQ(install::InstallStrings[install::WindowCaption], "Install")
            << "read " << failing_read;
        EXPECT_STREQ(install::InstallStrings[install::GroupName], "Korvu")
            << "read " << failing_read;
    }
}

} // namespace
