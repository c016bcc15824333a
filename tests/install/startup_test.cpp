#include "installer_fixture.h"

#include <string>
#include <vector>

namespace {

using install_test::InstallerFixture;

TEST(FirstCommand, DetectionResultsMapToCommandAndMessage) {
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
        WORD message = 99;
        EXPECT_EQ(install::FirstCommandFor(c.detection, &message), c.command) << c.detection;
        EXPECT_EQ(message, c.message) << c.detection;
    }
}

class InstallStringsTest : public InstallerFixture {
  protected:
    std::vector<std::string> read(const std::string& bytes) {
        put("D/install.ini", bytes);
        dos::FILE* file = dos::fopen("D:\\INSTALL.INI", "rt");
        EXPECT_NE(file, nullptr);
        install::ReadInstallStrings(file);
        dos::fclose(file);
        return {std::begin(install::InstallStrings), std::end(install::InstallStrings)};
    }
};

TEST_F(InstallStringsTest, LinesAreTakenByPositionLessTheirLastCharacter) {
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
    EXPECT_EQ(strings[0], std::string(252, 'x'));
    EXPECT_EQ(strings[1], std::string(300 - 253 - 1, 'x'));
    EXPECT_EQ(strings[2], "second");
}

TEST_F(InstallStringsTest, AShortFileKeepsTheDefaultsOfTheMissingLines) {
    auto strings = read("Caption\r\nCompany\r\n");
    EXPECT_EQ(strings[0], "Caption");
    EXPECT_EQ(strings[1], "Company");
    EXPECT_EQ(strings[6], "QLX4.INI");
    EXPECT_EQ(strings[11], "Quillex");
    strings = read("");
    EXPECT_EQ(strings[0], "Install");
}

} // namespace
