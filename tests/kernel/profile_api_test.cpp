/*
 * Calls the Windows profile functions against INI files laid out in a test machine's drives, then
 * compares return values, buffer bytes and the exact text left on disk. ProfileApiTest starts its
 * tests with the sample QLX4.INI in place, so reads have known answers and edits can be checked
 * against the same constant. KeptProfileTest builds on it and watches a read counter to tell when
 * a file is loaded and when a kept copy answers. FullDiskTest swaps in a tiny drive and an empty
 * floppy drive, to check that a write fails without harm to the old file.
 */
#include "kernel/profile_cache.h"
#include "support/machine_fixture.h"
#include "win16/kernel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Whole-file comparisons use this text, so each blank and CRLF counts. PrinterFonts has blanks
// around its value, Quoted ends in a backslash just before the closing quote, and Big does not fit
// in 16 bits. UpgradeKeepsEveryForeignLine also searches it for the first match of some entries,
// so a new line must not repeat those strings earlier on.
const std::string qlx4_ini = ";\r\n"
                             "; Quillex INITIALIZATION FILE\r\n"
                             ";\r\n"
                             "\r\n"
                             "[UserPay]\r\n"
                             "DealerName=Papeterie du Lac, 12 rue des Alpes\r\n"
                             "CardName=8100\r\n"
                             "\r\n"
                             "[SetupInfo]\r\n"
                             "PrinterFonts = C:\\PSFONTS \r\n"
                             "AutoUpdate=0\r\n"
                             "Quoted=\"C:\\QLX4\\\"\r\n"
                             "\r\n"
                             "[Installations]\r\n"
                             "TotalInst=1\r\n"
                             "Version=410\r\n"
                             "Negative=-2\r\n"
                             "Blanked=  7 \r\n"
                             "Word=abc\r\n"
                             "Empty=\r\n"
                             "Big=70000\r\n";

class ProfileApiTest : public test_support::MachineFixture {
  protected:
    void SetUp() override {
        MachineFixture::SetUp();
        // The host path C/WINDOWS/QLX4.INI is the file that the calls name as QLX4.INI or
        // C:\WINDOWS\QLX4.INI.
        put("C/WINDOWS/QLX4.INI", qlx4_ini);
    }
};

// Names match without regard to case, and a file name without a directory is found in C:\WINDOWS.
// DealerName has 34 characters: size 30 leaves room for 29 and a NUL, so the text is cut just
// after "des " and keeps that last blank. The default is cut the same way, "default" at size 4
// giving "def".
TEST_F(ProfileApiTest, GetPrivateProfileString) {
    struct Case {
        const char* section;
        const char* key;
        // Used when the file, section or key is missing; a null default then reads as an empty
        // string. An entry that is present but empty, such as Empty=, gives "" and not the
        // default.
        const char* default_value;
        int size;
        const char* file;
        // Characters copied, without the closing NUL.
        int expected_return;
        std::string expected;
    } cases[] = {
        {"UserPay", "DealerName", "", 128, "QLX4.INI", 34, "Papeterie du Lac, 12 rue des Alpes"},
        {"userpay", "DEALERNAME", "", 30, "qlx4.ini", 29, "Papeterie du Lac, 12 rue des "},
        {"UserPay", "DealerName", "", 1, "QLX4.INI", 0, ""},
        {"SetupInfo", "PrinterFonts", "", 128, "C:\\WINDOWS\\QLX4.INI", 10, "C:\\PSFONTS"},
        {"SetupInfo", "Quoted", "", 128, "c:\\windows\\qlx4.ini", 8, "C:\\QLX4\\"},
        {"SetupInfo", "Missing", "dflt", 128, "QLX4.INI", 4, "dflt"},
        {"SetupInfo", "Missing", "default", 4, "QLX4.INI", 3, "def"},
        {"Nowhere", "Key", "??", 127, "QLX4.INI", 2, "??"},
        {"qlx", "installeddir", "??", 127, "qlx.ini", 2, "??"},
        {"UserPay", "CardName", nullptr, 128, "NOFILE.INI", 0, ""},
        {"Installations", "Empty", "x", 128, "QLX4.INI", 0, ""},
    };
    for (const auto& c : cases) {
        // Must stay larger than the largest size in the table, 128, because the check below reads
        // the byte at index size.
        char buffer[200];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        int result =
            GetPrivateProfileString(c.section, c.key, c.default_value, buffer, c.size, c.file);
        EXPECT_EQ(result, c.expected_return) << c.section << "/" << c.key << "/" << c.size;
        EXPECT_EQ(std::string(buffer), c.expected) << c.section << "/" << c.key << "/" << c.size;
        // The buffer was filled with '#', so a NUL or character written one place too far shows
        // here.
        EXPECT_EQ(buffer[c.size], '#') << "past the buffer: " << c.section << "/" << c.key;
    }
}

// A null key asks for the names of the section's entries, each ended by a NUL, with one more NUL
// after the last. The return value counts the NUL of each name but not the final one: 13 + 11 + 7
// = 31.
TEST_F(ProfileApiTest, NullKeyListsTheSectionsKeys) {
    char buffer[64];
    int result =
        GetPrivateProfileString("SetupInfo", nullptr, "", buffer, sizeof buffer, "QLX4.INI");
    // Built with an explicit length, since the list holds NULs that would end a plain C string;
    // the extra byte is the final NUL.
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(result) + 1),
              std::string("PrinterFonts\0AutoUpdate\0Quoted\0\0", 32));
    EXPECT_EQ(result, 31);
    result = GetPrivateProfileString("SetupInfo", nullptr, "", buffer, 16, "QLX4.INI");
    // A cut list returns size minus 2, here 16 - 2 = 14: "PrinterFonts", its NUL and the "A" of
    // AutoUpdate, followed by two NULs.
    EXPECT_EQ(result, 14);
    EXPECT_EQ(std::string(buffer, 16), std::string("PrinterFonts\0A\0\0", 16));
    result = GetPrivateProfileString("Nowhere", nullptr, "none", buffer, sizeof buffer, "QLX4.INI");
    EXPECT_EQ(result, 4);
    // The default also gets two NULs when a list was asked for. The sixth byte held a letter from
    // the call before, so the second NUL must really have been written.
    EXPECT_EQ(std::string(buffer, 6), std::string("none\0\0", 6));
}

// Text that is no number gives 0, while an empty or missing entry gives the default: Word yields 0
// and Empty yields 5 from the same default. Big wraps to 16 bits, 70000 - 65536 = 4464.
TEST_F(ProfileApiTest, GetPrivateProfileInt) {
    struct Case {
        const char* key;
        int default_value;
        int16_t expected; // as the programs hold it
    } cases[] = {
        {"TotalInst", 0, 1}, {"Version", 0, 410}, {"Negative", 0, -2},
        {"Blanked", 0, 7},   {"Word", 5, 0},      {"Empty", 5, 5},
        {"Missing", 0, 0},   {"Missing", -1, -1}, {"Big", 0, 4464},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int16_t>(
                      GetPrivateProfileInt("Installations", c.key, c.default_value, "QLX4.INI")),
                  c.expected)
            << c.key;
    // A missing section and a missing file both fall back to the default as well.
    EXPECT_EQ(GetPrivateProfileInt("Settings", "Language", 0, "QLX4.INI"), 0u);
    EXPECT_EQ(GetPrivateProfileInt("Settings", "Language", 0, "NOFILE.INI"), 0u);
}

// The first write creates the file, and the other spellings of its name must reach that same file
// instead of making a second one.
TEST_F(ProfileApiTest, WriteNewFileInTheWindowsDirectory) {
    EXPECT_TRUE(WritePrivateProfileString("Settings", "Language", "1", "new.ini"));
    EXPECT_TRUE(WritePrivateProfileString("Settings", "SaveOnExit", "Yes", "NEW.INI"));
    // An empty value is stored as "DisplayOrderList="; only a null value deletes the key.
    EXPECT_TRUE(WritePrivateProfileString("Settings", "DisplayOrderList", "", "NEW.INI"));
    EXPECT_TRUE(
        WritePrivateProfileString("Install1", "Working", "C:\\QLX4", "C:\\WINDOWS\\NEW.INI"));
    EXPECT_EQ(get("C/WINDOWS/NEW.INI"),
              "[Settings]\r\nLanguage=1\r\nSaveOnExit=Yes\r\n"
              "DisplayOrderList=\r\n\r\n[Install1]\r\nWorking=C:\\QLX4\r\n");
    EXPECT_EQ(GetPrivateProfileInt("settings", "language", 0, "NEW.INI"), 1u);
}

TEST_F(ProfileApiTest, UpgradeKeepsEveryForeignLine) {
    // The writes and deletions a migration and an upgrade do, on a file with lines of its own.
    EXPECT_TRUE(WritePrivateProfileString("SetupInfo", "AutoUpdate", "1", "QLX4.INI"));
    EXPECT_TRUE(WritePrivateProfileString("Installations", "Version", "411", "QLX4.INI"));
    EXPECT_TRUE(WritePrivateProfileString("Settings", "Language", "2", "QLX4.INI"));
    EXPECT_TRUE(WritePrivateProfileString("SetupInfo", "Quoted", nullptr, "QLX4.INI"));
    // The expected text is made by applying the same edits to the original by hand, so any other
    // byte that moves fails the comparison.
    std::string expected = qlx4_ini;
    expected.replace(expected.find("AutoUpdate=0"), 12, "AutoUpdate=1");
    expected.replace(expected.find("Version=410"), 11, "Version=411");
    size_t quoted = expected.find("Quoted=");
    // Erases from the key up to and including the LF, hence the + 1, so no empty line stays
    // behind.
    expected.erase(quoted, expected.find('\n', quoted) + 1 - quoted);
    expected += "\r\n[Settings]\r\nLanguage=2\r\n";
    EXPECT_EQ(get("C/WINDOWS/QLX4.INI"), expected);
    // A null key removes the section with all its entries. The last check looks at the file on the
    // host, so the removal must have reached the disk.
    EXPECT_TRUE(WritePrivateProfileString("Installations", nullptr, nullptr, "QLX4.INI"));
    EXPECT_EQ(GetPrivateProfileInt("Installations", "TotalInst", 0, "QLX4.INI"), 0u);
    EXPECT_EQ(get("C/WINDOWS/QLX4.INI").find("Negative"), std::string::npos);
}

// Moves two entries from the old section into a new one. Both values are copied into local buffers
// before anything is deleted, and the old entries go last, once the new ones are written.
TEST_F(ProfileApiTest, OldLayoutMigrates) {
    put("C/WINDOWS/OLD.INI",
        "[SetupInfo]\r\nWorking=D:\\QLX4\r\nCDROMDrive=E:\\\r\nPrinterFonts=C:\\PSFONTS\r\n");
    // A count of 0 stands for the old layout here; the rest of the test makes sense only if the
    // new section is absent.
    ASSERT_EQ(GetPrivateProfileInt("Installations", "TotalInst", 0, "OLD.INI"), 0u);
    char working[128];
    char cdrom[128];
    GetPrivateProfileString("SetupInfo", "Working", "", working, sizeof working, "OLD.INI");
    GetPrivateProfileString("SetupInfo", "CDROMDrive", "", cdrom, sizeof cdrom, "OLD.INI");
    EXPECT_TRUE(WritePrivateProfileString("Installations", "TotalInst", "1", "OLD.INI"));
    EXPECT_TRUE(WritePrivateProfileString("Install1", "Working", working, "OLD.INI"));
    EXPECT_TRUE(WritePrivateProfileString("Install1", "CDROMDrive", cdrom, "OLD.INI"));
    EXPECT_TRUE(WritePrivateProfileString("SetupInfo", "CDROMDrive", nullptr, "OLD.INI"));
    EXPECT_TRUE(WritePrivateProfileString("SetupInfo", "Working", nullptr, "OLD.INI"));
    EXPECT_EQ(get("C/WINDOWS/OLD.INI"),
              "[SetupInfo]\r\nPrinterFonts=C:\\PSFONTS\r\n"
              "\r\n[Installations]\r\nTotalInst=1\r\n"
              "\r\n[Install1]\r\nWorking=D:\\QLX4\r\nCDROMDrive=E:\\\r\n");
}

// A deletion that finds nothing reports success, must not create the file, and must leave an
// existing one byte for byte as it was.
TEST_F(ProfileApiTest, DeletingWhatIsNotThereChangesNothing) {
    EXPECT_TRUE(WritePrivateProfileString("S", "k", nullptr, "ABSENT.INI"));
    EXPECT_TRUE(WritePrivateProfileString("S", nullptr, nullptr, "ABSENT.INI"));
    EXPECT_FALSE(host_exists("C/WINDOWS/ABSENT.INI"));
    EXPECT_TRUE(WritePrivateProfileString("UserPay", "Nothing", nullptr, "QLX4.INI"));
    EXPECT_EQ(get("C/WINDOWS/QLX4.INI"), qlx4_ini);
}

// Each refused write is followed, where a file or directory is involved, by a look at the host:
// nothing may be changed or created.
TEST_F(ProfileApiTest, WriteFailures) {
    put("D/CD.INI", "[S]\r\nk=1\r\n");
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "2", "D:\\CD.INI")) << "read-only drive";
    EXPECT_EQ(get("D/CD.INI"), "[S]\r\nk=1\r\n");
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "2", "C:\\NODIR\\X.INI")) << "no directory";
    EXPECT_FALSE(host_exists("C/NODIR"));
    // Asserted because the next write would succeed if the attribute had not been set.
    ASSERT_EQ(m_fs->set_attributes("C:\\WINDOWS\\QLX4.INI", dos::attr::read_only),
              dos::DosError::None);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "2", "QLX4.INI")) << "read-only file";
    EXPECT_EQ(get("C/WINDOWS/QLX4.INI"), qlx4_ini);
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", "QLX4.INI"));
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", nullptr));
    // Without a buffer there is nowhere to copy even the default, so the count is 0.
    EXPECT_EQ(GetPrivateProfileString("S", "k", "d", nullptr, 10, "QLX4.INI"), 0);
}

class FullDiskTest : public test_support::MachineFixture {
  protected:
    // Read in place of the fixture's usual drive table: C holds 65536 bytes and A has no disk in
    // it.
    std::string drives() override { return "C=fixed 65536\nA=floppy absent\n"; }
};

TEST_F(FullDiskTest, WriteFailsWholeOnAFullDisk) {
    put("C/WINDOWS/QLX4.INI", qlx4_ini);
    // Leaves less than 2048 bytes free once QLX4.INI is counted, so the 4096-character value below
    // cannot fit.
    put("C/FILLER.BIN", std::string(65536 - 2048, 'x'));
    std::string big(4096, 'v');
    EXPECT_FALSE(WritePrivateProfileString("S", "k", big.c_str(), "QLX4.INI"));
    EXPECT_EQ(get("C/WINDOWS/QLX4.INI"), qlx4_ini) << "the old file is whole";
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", "A:\\X.INI")) << "no disk in A:";
    char buffer[8];
    // A read from a drive without a disk is no error to the caller: it gets the 4 characters of
    // the default.
    EXPECT_EQ(GetPrivateProfileString("S", "k", "dflt", buffer, sizeof buffer, "A:\\X.INI"), 4);
}

// The calls without a file name work on WIN.INI in the Windows directory, creating it on the first
// write, and follow the same rules for case and defaults.
TEST_F(ProfileApiTest, WinIni) {
    EXPECT_TRUE(WriteProfileString("windows", "device", "PostScript"));
    EXPECT_EQ(get("C/WINDOWS/WIN.INI"), "[windows]\r\ndevice=PostScript\r\n");
    char buffer[32];
    EXPECT_EQ(GetProfileString("Windows", "Device", "", buffer, sizeof buffer), 10);
    EXPECT_STREQ(buffer, "PostScript");
    EXPECT_EQ(GetProfileInt("windows", "beep", 1), 1u);
}

// The parsed copy kept of a file stands for it only while the path holds that very file.
class KeptProfileTest : public ProfileApiTest {
  protected:
    // Grows when a file's contents are loaded, and stays put when the kept copy answers.
    uint64_t reads() const { return m_kernel->profiles().reads(); }
    // Returns "(none)" for an entry that is not there, so that absent and empty stay apart. Values
    // longer than 127 characters would come back cut.
    std::string value(const char* section, const char* key, const char* file = "QLX4.INI") {
        char buffer[128];
        GetPrivateProfileString(section, key, "(none)", buffer, sizeof buffer, file);
        return buffer;
    }
};

TEST_F(KeptProfileTest, AnUnchangedFileIsReadOnce) {
    ASSERT_EQ(value("UserPay", "CardName"), "8100");
    // With the call above this makes 201 lookups, by short name and by full path in another case,
    // for a single load.
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(value("Installations", "Version"), "410");
        EXPECT_EQ(GetPrivateProfileInt("Installations", "TotalInst", 0, "c:\\windows\\qlx4.ini"),
                  1u);
    }
    EXPECT_EQ(reads(), 1u) << "whichever way the path is spelt";
}

TEST_F(KeptProfileTest, AChangeOnTheHostIsSeen) {
    // Loads the copy that the changes below have to make stale.
    ASSERT_EQ(value("Installations", "Version"), "410");
    struct Case {
        const char* what;
        std::string text;
        std::string version;
    } cases[] = {
        {"rewritten in place, another size", "[Installations]\r\nVersion=5\r\n", "5"},
        // The same size as the file before it: only the file's identity tells them apart.
        {"another file put in its place", "[Installations]\r\nVersion=6\r\n", "6"},
        // Seen by its time: a host that was asked for a file's time gives the next change a
        // finer one (Linux 6.13 on), so that two changes in one clock tick differ.
        {"rewritten in place, the same size", "[Installations]\r\nVersion=7\r\n", "7"},
    };
    // The order of the cases matters, as each is judged against the file left by the one before.
    // Versions 5, 6 and 7 all make files of 28 bytes, so size gives away only the first change.
    for (const auto& c : cases) {
        if (std::string(c.what).starts_with("another")) {
            put("C/WINDOWS/NEXT.TMP", c.text);
            // Renaming over the old name puts a different file at the path, where the other branch
            // rewrites the one already there.
            std::filesystem::rename(host("C/WINDOWS/NEXT.TMP"), host("C/WINDOWS/QLX4.INI"));
        } else {
            put("C/WINDOWS/QLX4.INI", c.text);
        }
        EXPECT_EQ(value("Installations", "Version"), c.version) << c.what;
    }
    std::filesystem::remove(host("C/WINDOWS/QLX4.INI"));
    EXPECT_EQ(value("Installations", "Version"), "(none)") << "removed";
}

TEST_F(KeptProfileTest, AWriteUpdatesTheCopyAndAFailedOneDropsIt) {
    ASSERT_TRUE(WritePrivateProfileString("Installations", "Version", "411", "QLX4.INI"));
    // Taken after the write, which may itself have had to load the file; only loads caused by the
    // reads that follow are to be counted.
    const uint64_t before = reads();
    EXPECT_EQ(value("Installations", "Version"), "411");
    EXPECT_EQ(GetPrivateProfileInt("Installations", "TotalInst", 0, "QLX4.INI"), 1u);
    EXPECT_EQ(reads(), before) << "the file just written is not read back";

    // The copy is edited before the write fails: what is read next is the file as it stayed.
    set_attributes("C:\\WINDOWS\\QLX4.INI", dos::attr::read_only);
    // One write changes an existing entry and the next adds a whole section, so both kinds of edit
    // must vanish from later reads when the disk refuses them.
    EXPECT_FALSE(WritePrivateProfileString("Installations", "Version", "412", "QLX4.INI"));
    EXPECT_FALSE(WritePrivateProfileString("Added", "Key", "1", "QLX4.INI"));
    EXPECT_EQ(value("Installations", "Version"), "411");
    EXPECT_EQ(value("Added", "Key"), "(none)");
}

TEST_F(KeptProfileTest, MoreFilesThanAreKeptReadRight) {
    // Each file in turn, more of them than the copies kept, twice round.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 7; ++i) {
            // The value stored in each file is its own name, so an answer from another file's copy
            // shows at once.
            const std::string name = "F" + std::to_string(i) + ".INI";
            // The second round only reads, so files whose copies have given way to others must
            // load again with the right text.
            if (round == 0) {
                ASSERT_TRUE(WritePrivateProfileString("S", "k", name.c_str(), name.c_str()));
            }
            EXPECT_EQ(value("S", "k", name.c_str()), name) << round;
        }
    for (int i = 0; i < 7; ++i) {
        const std::string name = "F" + std::to_string(i) + ".INI";
        EXPECT_EQ(get("C/WINDOWS/" + name), "[S]\r\nk=" + name + "\r\n");
    }
}

} // namespace
