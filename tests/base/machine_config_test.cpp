/*
 * Each test writes a machine.ini text into a temporary folder, loads it with
 * base::load_machine_config and checks the resulting drives and settings, or the exact error text
 * where the load must fail. Two tests take their text from base::default_machine_ini, which holds
 * the generator and the parser to agree. Refusals compare whole messages, so a change in wording
 * or line counting shows up here.
 */
#include "base/machine_config.h"
#include "support/test_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

class MachineConfigTest : public ::testing::Test {
  protected:
    // The table tests call this repeatedly on one folder, so each call has to replace the text
    // before it; otherwise the first bad line would be reported for every later case.
    void write(const std::string& text) { m_folder.write("machine.ini", text); }
    test_support::TestFolder m_folder{"machine-config"};
    // Declared after m_folder because members are built in order of declaration and this one reads
    // the folder's path.
    const std::filesystem::path m_dir = m_folder.path();
};

TEST_F(MachineConfigTest, DefaultTextGivesTheDocumentedMachine) {
    write(base::default_machine_ini());
    std::string error;
    auto config = base::load_machine_config(m_dir.string(), &error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->dos_version, 0x0616);
    EXPECT_EQ(config->colors, 16);
    EXPECT_EQ(config->screen_width, 640);
    EXPECT_EQ(config->screen_height, 480);
    EXPECT_EQ(config->drive('A').kind, base::DriveKind::Floppy);
    EXPECT_EQ(config->drive('A').capacity, 1457664u);
    EXPECT_FALSE(config->drive('A').absent);
    EXPECT_EQ(config->drive('C').kind, base::DriveKind::Fixed);
    EXPECT_FALSE(config->drive('C').capacity);
    EXPECT_EQ(config->drive('D').kind, base::DriveKind::CdRom);
    EXPECT_EQ(config->drive('B').kind, base::DriveKind::None);
    // The letter is taken in either case, and a drive's host folder is the subfolder of the
    // machine folder with its upper-case letter.
    EXPECT_EQ(config->drive('c').host_folder, (m_dir / "C").string());
}

TEST_F(MachineConfigTest, SettingsAreRead) {
    write("[machine]\ndos = 7.10\ncolors=2\nscreen=800x600\n[drives]\nA=floppy absent\n"
          "C=fixed 2000000\nE=cdrom\n");
    auto config = base::load_machine_config(m_dir.string(), nullptr);
    ASSERT_TRUE(config);
    // The major number is the high byte and the minor number, read as decimal, the low one: 7.10
    // gives 7 and 10, hence 0x070A, and the 0x0616 above is 6.22.
    EXPECT_EQ(config->dos_version, 0x070A);
    EXPECT_EQ(config->colors, 2);
    EXPECT_EQ(config->screen_width, 800);
    EXPECT_TRUE(config->drive('A').absent);
    EXPECT_EQ(config->drive('C').capacity, 2000000u);
    EXPECT_EQ(config->drive('E').kind, base::DriveKind::CdRom);
}

TEST_F(MachineConfigTest, BadValuesAreReportedWithTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"[machine]\ndos=six\n", "machine.ini:2: bad value for dos: six"},
        // The key is named as written, whatever case it was matched in.
        {"[drives]\nA=tape\n", "machine.ini:2: bad value for A: tape"},
        {"[Machine]\nColors=Many\n", "machine.ini:2: bad value for Colors: Many"},
        {"[FAULTS]\nOpen=\n", "machine.ini:2: bad value for Open: "},
        {"[machine\n", "machine.ini:1: unclosed section"},
        {"[machine]\nscreen\n", "machine.ini:2: expected key=value"},
        {"[machine]\nscreen=10x10\n", "machine.ini:2: bad value for screen: 10x10"},
    };
    for (const auto& c : cases) {
        write(c.text);
        std::string error;
        EXPECT_FALSE(base::load_machine_config(m_dir.string(), &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// A drive may be a disk image, named as one plain file of the machine folder: never a path
// that leads elsewhere, and never the machine's own files.
TEST_F(MachineConfigTest, ImageDrivesAreFilesOfTheMachineFolder) {
    write("[drives]\nA=floppy image A.IMG\nB=floppy image disk-2.img\nC=fixed image C.IMG\n");
    std::string error;
    auto config = base::load_machine_config(m_dir.string(), &error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->drive('A').image, "A.IMG");
    EXPECT_FALSE(config->drive('A').capacity) << "the image sets the capacity";
    EXPECT_FALSE(config->drive('A').absent);
    EXPECT_EQ(config->drive('C').kind, base::DriveKind::Fixed);
    EXPECT_EQ(config->drive('C').image, "C.IMG");
    EXPECT_FALSE(config->drive('D').is_image());

    // An empty why stands for a refusal whose message has no reason in brackets, as when the file
    // name is missing or the image is given twice.
    const struct {
        const char* line;
        const char* why;
    } refused[] = {
        {"A=floppy image ../A.IMG", "an image is a file name in the machine folder"},
        {"A=floppy image /tmp/A.IMG", "an image is a file name in the machine folder"},
        {"A=floppy image sub/A.IMG", "an image is a file name in the machine folder"},
        {"A=floppy image ..", "an image is a file name in the machine folder"},
        {"A=floppy image .session.lock", "an image is a file name in the machine folder"},
        {"A=floppy image MACHINE.INI", "an image is a file name in the machine folder"},
        {"A=floppy image", ""},
        {"A=floppy image A.IMG image B.IMG", ""},
        {"A=floppy image A.IMG 1457664", "an image sets its own capacity and is never absent"},
        {"A=floppy absent image A.IMG", "an image sets its own capacity and is never absent"},
        {"D=cdrom image CD.IMG", "only a floppy or a fixed disk can be an image"},
    };
    for (const auto& r : refused) {
        write(std::string("[drives]\n") + r.line + "\n");
        EXPECT_FALSE(base::load_machine_config(m_dir.string(), &error)) << r.line;
        // Rebuilds the message from the entry: its first character is the drive letter, and the
        // text from index 2, past the equals sign, is the value. New entries therefore need a
        // one-letter key and no blanks around the sign.
        const std::string expected = "machine.ini:2: bad value for " + std::string(1, r.line[0]) +
                                     ": " + (r.line + 2) +
                                     (*r.why ? std::string(" (") + r.why + ")" : "");
        EXPECT_EQ(error, expected) << r.line;
    }
    // Two volumes on one file would overwrite each other.
    write("[drives]\nA=floppy image SAME.IMG\nB=floppy image SAME.IMG\n");
    EXPECT_FALSE(base::load_machine_config(m_dir.string(), &error));
    EXPECT_EQ(error, "machine.ini:3: bad value for B: floppy image SAME.IMG (the image is drive A: "
                     "already)");
}

// A fresh machine's floppy may be an image; its machine.ini then says so.
TEST_F(MachineConfigTest, AFreshFloppyImageIsNamedInTheDefaultText) {
    write(base::default_machine_ini(base::FreshFloppy::Image));
    std::string error;
    auto config = base::load_machine_config(m_dir.string(), &error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->drive('A').kind, base::DriveKind::Floppy);
    EXPECT_EQ(config->drive('A').image, base::fresh_floppy_image);
    EXPECT_EQ(config->drive('C').kind, base::DriveKind::Fixed);
    EXPECT_FALSE(config->drive('C').is_image());
}

} // namespace
