#include "base/machine_config.h"
#include "support/test_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

class MachineConfigTest : public ::testing::Test {
  protected:
    void write(const std::string& text) { m_folder.write("machine.ini", text); }
    test_support::TestFolder m_folder{"machine-config"};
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
    EXPECT_EQ(config->drive('c').host_folder, (m_dir / "C").string());
}

TEST_F(MachineConfigTest, SettingsAreRead) {
    write("[machine]\ndos = 7.10\ncolors=2\nscreen=800x600\n[drives]\nA=floppy absent\n"
          "C=fixed 2000000\nE=cdrom\n");
    auto config = base::load_machine_config(m_dir.string(), nullptr);
    ASSERT_TRUE(config);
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

} // namespace
