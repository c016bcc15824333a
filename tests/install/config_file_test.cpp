/*
 * Plants QLX4.INI and DISK_ID files on the fixture's machine, runs the installer's detection and
 * writing, and compares return codes, the install globals and the resulting file. Detection
 * returns 580 without a file, 610 for an installation it accepts, -3 when no disk identification
 * is found and -4 when it is refused. The writing tests call DetectInstallation, adjust
 * InstallConfig, then call CreateConfigFile and WriteConfigFile, because what is written comes
 * from the globals that detection filled. Host paths such as C/WINDOWS name the folder behind a
 * drive letter.
 */
#include "installer_fixture.h"

#include "common/paths.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

using install_test::InstallerFixture;

// The lines of a file that carry a section or a key, in order.
std::vector<std::string> entries(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline splits at the line feed, so a CRLF line still ends in a carriage return. It has
        // to go before the emptiness test below, or a blank line would count as an entry.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != ';')
            lines.push_back(line);
    }
    return lines;
}

class ConfigFileTest : public InstallerFixture {
  protected:
    std::string profile(const char* section, const char* key) {
        char value[256];
        GetPrivateProfileString(section, key, "<none>", value, sizeof value,
                                "C:\\WINDOWS\\QLX4.INI");
        return value;
    }
};

TEST_F(ConfigFileTest, NoFileMeansAFreshInstallationAndTouchesNothing) {
    EXPECT_EQ(install::DetectInstallation(), 580);
    EXPECT_TRUE(install::InstallFlags & install::FirstTime);
    // Comparing the whole word also catches a stray extra bit, which the test of FirstTime alone
    // lets pass.
    EXPECT_EQ(install::InstallFlags, 0x004E | install::FirstTime);
    EXPECT_STREQ(install::InstallConfig.ConfigFilePath, "C:\\WINDOWS\\QLX4.INI");
    EXPECT_STREQ(install::InstallConfig.CdRoot, "D:\\");
    EXPECT_STREQ(install::InstallConfig.Working, "C:\\QLX4\\");
    EXPECT_STREQ(install::InstallConfig.PrinterFonts, "C:\\PSFONTS");
    EXPECT_STREQ(install::InstallConfig.SoftwareDir, "C:\\QLX4\\DATA");
    // The values above live in memory alone: detection by itself must not create the file.
    EXPECT_FALSE(host_exists("C/WINDOWS/QLX4.INI"));
}

TEST_F(ConfigFileTest, TheOlderLayoutIsMigratedAndItsCdRootUsed) {
    put("C/WINDOWS/QLX4.INI", "[SetupInfo]\r\nWorking=D:\\QLX4\r\nCDROMDrive=E:\\\r\n"
                              "AutoUpdate=0\r\n[Custom]\r\nKeep=me\r\n");
    put("E/DISK_ID", "QLXCD 033411\r\n");
    std::ofstream(m_dir / "machine.ini", std::ios::app) << "E=cdrom\n";
    // DISK_ID lies in the host folder E, yet detection reports it as missing. The moves checked
    // below are expected all the same, so a failed search for the CD does not hold back the
    // migration.
    EXPECT_EQ(install::DetectInstallation(), -3) << "E: is no drive of this machine";

    EXPECT_EQ(profile("Installations", "TotalInst"), "1");
    EXPECT_EQ(profile("Install1", "Working"), "D:\\QLX4");
    EXPECT_EQ(profile("Install1", "CDROMDrive"), "E:\\");
    // The old keys must be gone after the move, while an unrelated section stays as it was.
    EXPECT_EQ(profile("SetupInfo", "Working"), "<none>");
    EXPECT_EQ(profile("SetupInfo", "CDROMDrive"), "<none>");
    EXPECT_EQ(profile("Custom", "Keep"), "me");
    EXPECT_STREQ(install::InstallConfig.CdRoot, "E:\\");
    EXPECT_TRUE(install::InstallFlags & install::AutoUpdate) << "reading never clears a bit";
}

// A file that records its installation in [Install1] but says TotalInst=0 goes through the
// migration too; what [Install1] records survives it.
TEST_F(ConfigFileTest, TheMigrationKeepsWhatInstall1Records) {
    put("C/WINDOWS/QLX4.INI", "[Installations]\r\nTotalInst=0\r\n[Install1]\r\n"
                              "Working=C:\\QLX4\r\nCDROMDrive=D:\\\r\n");
    put("D/DISK_ID", "QLXCD 033410\r\n");
    EXPECT_EQ(install::DetectInstallation(), 610);
    EXPECT_EQ(profile("Installations", "TotalInst"), "1");
    EXPECT_EQ(profile("Install1", "Working"), "C:\\QLX4");
    EXPECT_EQ(profile("Install1", "CDROMDrive"), "D:\\");
}

TEST_F(ConfigFileTest, TheDiskIdDecidesBetweenUpgradeAndRefusal) {
    // The first three digits are the application number, 33 in "033410", and decide the result:
    // 033999 passes although the rest differs, 034410 is refused. A text cut short is refused with
    // -4 too, not taken for a missing file.
    struct Case {
        const char* disk_id;
        int result;
    } cases[] = {
        {"QLXCD 033410\r\n", 610},
        {"QLXCD 033999", 610},
        {"QLXCD 034410\r\n", -4},
        {"QLX", -4},
    };
    for (const auto& c : cases) {
        // Written anew for each case, so that no result depends on what an earlier detection did
        // to the file.
        put("C/WINDOWS/QLX4.INI", "[Installations]\r\nTotalInst=1\r\n[Install1]\r\n"
                                  "Working=C:\\QLX4\\\r\nCDROMDrive=D:\\\r\n");
        put("D/DISK_ID", c.disk_id);
        EXPECT_EQ(install::DetectInstallation(), c.result) << c.disk_id;
    }
    std::filesystem::remove(m_dir / "D/DISK_ID");
    EXPECT_EQ(install::DetectInstallation(), -3);
}

TEST_F(ConfigFileTest, ReadingCutsTextsToTheirWidthsAndStripsDirectories) {
    put("C/WINDOWS/QLX4.INI",
        "[Installations]\r\nTotalInst=1\r\n[UserPay]\r\nDealerName=" + std::string(40, 'n') +
            "\r\nCardName= -12x\r\nPaymentMethod=70000\r\n[SetupInfo]\r\nPrinterFonts=C:\\F\\\\\r\n"
            "FirstUpgrade=0\r\nCopyAFMs=1\r\n[Install1]\r\nWorking=C:\\W\\\r\n");
    // Without a recorded CD root the disk identification is looked for in the root of the
    // current drive.
    put("C/DISK_ID", "QLXCD 033410\r\n");
    EXPECT_EQ(install::DetectInstallation(), 610);
    EXPECT_EQ(std::string(install::InstallConfig.DealerName), std::string(29, 'n'));
    EXPECT_EQ(install::InstallConfig.CardName, -12);
    // 70000 does not fit in 16 bits and wraps: 70000 - 65536 = 4464.
    EXPECT_EQ(install::InstallConfig.PaymentMethod, static_cast<int16_t>(70000));
    // Both trailing backslashes go, not just one.
    EXPECT_STREQ(install::InstallConfig.PrinterFonts, "C:\\F");
    EXPECT_STREQ(install::InstallConfig.Working, "C:\\W");
    EXPECT_STREQ(install::InstallConfig.CdRoot, "") << "no recorded CD root";
    EXPECT_TRUE(install::InstallFlags & install::CopyAFMs);
}

TEST_F(ConfigFileTest, AFreshFileHoldsTheHeaderThenEveryKeyInOrder) {
    ASSERT_EQ(install::DetectInstallation(), 580);
    // Set after detection, which fills Working with C:\QLX4\. Without that trailing backslash, the
    // PurchaseFile entry below shows that the join supplies one.
    CopyBounded(install::InstallConfig.Working, "C:\\QLX4", install::PathBufferSize);
    CopyBounded(install::InstallConfig.UserName, "Ann", install::ShortFieldSize);
    install::LanguageOffset = 2;
    install::CreateConfigFile();
    // 0 asks for all the groups; a flag such as WriteSettings, used further down, limits the write
    // to its own.
    ASSERT_EQ(install::WriteConfigFile(0), 1);

    const std::string text = get("C/WINDOWS/QLX4.INI");
    const std::string header = ";\r\n; Quillex INITIALIZATION FILE\r\n;\r\n\r\n";
    // Checked on the raw text, since entries() drops comment and blank lines.
    EXPECT_EQ(text.substr(0, header.size()), header);
    const std::vector<std::string> expected = {
        "[UserPay]",
        "DealerName=",
        "DealerAddress=",
        "DealerPhone=",
        "DealerFax=",
        "VATNumber=",
        "DealerNumber=",
        "CardName=8100",
        "CardNumber=",
        "CardHolder=",
        "ExpirationDate=",
        "PaymentMethod=0",
        "[UserInfo]",
        "UserName=Ann",
        "CompanyName=",
        "CompanyAddress=",
        "CompanyCity=",
        "CompanyCountry=",
        "CompanyZip=",
        "CompanyPhone=",
        "CompanyFax=",
        "[SetupInfo]",
        "PrinterFonts=C:\\PSFONTS",
        "SoftwareDir=C:\\QLX4\\DATA",
        "AutoUpdate=1",
        "AutoLoad=1",
        "CopyAFMs=0",
        "FirstTime=1",
        "FirstUpgrade=0",
        "[Installations]",
        "TotalInst=1",
        "Version=410",
        "[Install1]",
        "Working=C:\\QLX4",
        "CDROMDrive=D:\\",
        "[Settings]",
        "DisplayBitmaps=Yes",
        "DisplayOrderList=",
        "SaveOnExit=Yes",
        "Language=2",
        "PurchaseFile=C:\\QLX4\\purchase.fil",
    };
    EXPECT_EQ(entries(text), expected);
}

TEST_F(ConfigFileTest, PurchaseFileDoesNotDoubleTheRootBackslash) {
    ASSERT_EQ(install::DetectInstallation(), 580);
    CopyBounded(install::InstallConfig.Working, "C:\\", install::PathBufferSize);
    install::CreateConfigFile();
    ASSERT_EQ(install::WriteConfigFile(install::WriteSettings), 1);
    EXPECT_EQ(profile("Settings", "PurchaseFile"), "C:\\purchase.fil");
    // CreateConfigFile started the file anew, and a full write would have put CardName=8100 here.
    EXPECT_EQ(profile("UserPay", "CardName"), "<none>") << "only the groups asked for";
}

// A folder name of length characters below D:\, made of 8.3 components.
std::string deep_folder(size_t length) {
    std::string folder = "D:";
    // A whole component takes 9 characters. For a length of 123, 13 of them after D: give 119, and
    // the remaining 4 become a backslash and three X.
    while (folder.size() + 9 <= length)
        folder += "\\ABCDEFGH";
    if (folder.size() < length)
        folder += "\\" + std::string(length - folder.size() - 1, 'X');
    return folder;
}

// The paths the installer builds from a recorded directory are made whole or not at all: at
// one character more than the buffer holds, the CD's DISK_ID counts as missing and the
// purchase file goes unrecorded, rather than either being cut to name something else.
TEST_F(ConfigFileTest, PathsThatWouldNotFitTheirBuffersAreNotMade) {
    // 123 + 8 = 131 characters and the NUL fit exactly; 124 + 8 = 132 leaves no room for the NUL.
    struct Case {
        size_t root; // characters of the CD root, without its backslash
        bool found;
    } disk_ids[] = {{123, true}, {124, false}}; // "\DISK_ID" and the NUL fill 132 bytes
    for (const Case& c : disk_ids) {
        const std::string root = deep_folder(c.root);
        std::string host = root.substr(3);
        for (char& ch : host)
            ch = ch == '\\' ? '/' : ch;
        put("D/" + host + "/DISK_ID", "QLXCD 033410\r\n");
        CopyBounded(install::InstallConfig.CdRoot, (root + "\\").c_str(), install::PathBufferSize);
        int16_t application = 0;
        int16_t version = 0;
        EXPECT_EQ(install::ReadDiskId(&application, &version), c.found ? 0 : -1) << c.root;
        EXPECT_EQ(application, c.found ? 33 : 0) << c.root;
    }
    ASSERT_EQ(install::DetectInstallation(), 580);
    install::CreateConfigFile();
    // 114 + 13 = 127 characters are recorded, 115 + 13 = 128 are not.
    for (const Case& c : {Case{114, true}, Case{115, false}}) { // "\purchase.fil" is 13
        const std::string working = "C" + deep_folder(c.root).substr(1);
        CopyBounded(install::InstallConfig.Working, working.c_str(), install::PathBufferSize);
        // Passing nullptr removes the key. Otherwise the first case's value would still be there
        // and hide that the second writes none.
        WritePrivateProfileString("Settings", "PurchaseFile", nullptr, "C:\\WINDOWS\\QLX4.INI");
        // Leaving the key out does not count as a failed write: the result is 1 in both cases.
        ASSERT_EQ(install::WriteConfigFile(install::WriteSettings), 1) << c.root;
        EXPECT_EQ(profile("Settings", "PurchaseFile"),
                  c.found ? working + "\\purchase.fil" : "<none>")
            << c.root;
    }
}

TEST(ParseNumber, DecimalWithBlanksAndSignHeldIn16Bits) {
    // Reading stops at the first character that is no digit, so "\t12 3" gives 12 and "abc" gives
    // 0. A leading zero does not mean octal: "033" is 33, not 27. 65535 wraps to -1 in the 16-bit
    // result.
    struct Case {
        const char* text;
        int16_t value;
    } cases[] = {
        {"", 0},   {"abc", 0},    {"102abc", 102}, {"  -7", -7},
        {"+5", 5}, {"65535", -1}, {"033", 33},     {"\t12 3", 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(install::ParseNumber(c.text), c.value) << c.text;
}

} // namespace
