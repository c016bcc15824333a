#include "app/machine_folder.h"

#include "app/commands.h"
#include "base/machine_config.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using launcher::MachineStatus;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every regular file below root, relative, '/' separators; dot files of the source tree aside.
std::set<std::string> files_below(const fs::path& root) {
    std::set<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
            out.insert(fs::relative(entry.path(), root).generic_string());
    return out;
}

class MachineFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_root = fs::temp_directory_path() /
                 ("qx-machine-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        m_dir = m_root / "m";
    }
    void TearDown() override { fs::remove_all(m_root); }

    static fs::path source_cd() {
        const char* source = std::getenv("QUILLEX_SOURCE_DIR");
        return fs::path(source ? source : ".") / "cd";
    }

    fs::path m_root;
    fs::path m_dir;
};

TEST_F(MachineFolderTest, FreshMachineHasTheDocumentedLayout) {
    auto result = launcher::create_machine(m_dir.string());
    ASSERT_EQ(result.status, MachineStatus::Created) << result.error;

    EXPECT_EQ(read_file(m_dir / "machine.ini"), base::default_machine_ini());
    std::string error;
    auto config = base::load_machine_config(m_dir.string(), &error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->drive('A').kind, base::DriveKind::Floppy);
    EXPECT_EQ(config->drive('C').kind, base::DriveKind::Fixed);
    EXPECT_EQ(config->drive('D').kind, base::DriveKind::CdRom);

    EXPECT_TRUE(fs::is_directory(m_dir / "A"));
    EXPECT_TRUE(fs::is_empty(m_dir / "A"));
    EXPECT_TRUE(fs::is_directory(m_dir / "C" / "WINDOWS"));
    EXPECT_EQ(read_file(m_dir / "C" / "WINDOWS" / "PROGMAN.EXE"), "QUILLEX PROGRAM PROGMAN\r\n");
    EXPECT_EQ(read_file(m_dir / "C" / "WINDOWS" / "CONTROLS.EXE"), "QUILLEX PROGRAM CONTROLS\r\n");
}

TEST_F(MachineFolderTest, SystemIniDescribesAnEnglishBoot) {
    ASSERT_EQ(launcher::create_machine(m_dir.string()).status, MachineStatus::Created);
    std::string ini = read_file(m_dir / "C" / "WINDOWS" / "SYSTEM.INI");
    EXPECT_EQ(ini, launcher::default_system_ini());
    auto section = ini.find("[boot.description]\r\n");
    ASSERT_NE(section, std::string::npos);
    auto language = ini.find("\r\nlanguage.dll=English (American)\r\n", section);
    EXPECT_NE(language, std::string::npos);
    EXPECT_EQ(ini.find('[', section + 1), std::string::npos) << "language.dll in a later section";
    for (size_t i = ini.find('\n'); i != std::string::npos; i = ini.find('\n', i + 1))
        ASSERT_EQ(ini[i - 1], '\r') << "a bare LF at offset " << i;
}

TEST_F(MachineFolderTest, DriveDIsAByteCopyOfTheBundledCd) {
    ASSERT_EQ(launcher::create_machine(m_dir.string()).status, MachineStatus::Created);
    auto expected = files_below(source_cd());
    ASSERT_FALSE(expected.empty()) << "no CD at " << source_cd();
    EXPECT_EQ(files_below(m_dir / "D"), expected);
    for (const auto& name : expected)
        EXPECT_EQ(read_file(m_dir / "D" / name), read_file(source_cd() / name)) << name;
}

TEST_F(MachineFolderTest, ANonEmptyFolderIsRefused) {
    fs::create_directories(m_dir);
    std::ofstream(m_dir / "notes.txt") << "mine";
    auto result = launcher::create_machine(m_dir.string());
    EXPECT_EQ(result.status, MachineStatus::NotEmpty);
    EXPECT_NE(result.error.find("not empty"), std::string::npos) << result.error;
    EXPECT_EQ(files_below(m_dir), std::set<std::string>{"notes.txt"}) << "the folder was touched";

    // A machine is not made twice in the same place either.
    fs::path second = m_root / "second";
    ASSERT_EQ(launcher::create_machine(second.string()).status, MachineStatus::Created);
    EXPECT_EQ(launcher::create_machine(second.string()).status, MachineStatus::NotEmpty);

    // A plain file where the folder should be.
    std::ofstream(m_root / "file") << "x";
    EXPECT_EQ(launcher::create_machine((m_root / "file").string()).status, MachineStatus::NotEmpty);
}

TEST_F(MachineFolderTest, AnEmptyFolderAndMissingParentsAreFine) {
    fs::create_directories(m_dir);
    EXPECT_EQ(launcher::create_machine(m_dir.string()).status, MachineStatus::Created);
    fs::path deep = m_root / "a" / "b" / "c";
    EXPECT_EQ(launcher::create_machine(deep.string()).status, MachineStatus::Created);
    EXPECT_TRUE(fs::exists(deep / "D" / "INSTALL.EXE"));
}

TEST_F(MachineFolderTest, EnsureMakesOnFirstUseAndKeepsWhatIsThere) {
    auto first = launcher::ensure_machine(m_dir.string());
    ASSERT_EQ(first.status, MachineStatus::Created) << first.error;
    std::ofstream(m_dir / "C" / "WINDOWS" / "QLX4.INI") << "[Settings]\n";
    EXPECT_EQ(launcher::ensure_machine(m_dir.string()).status, MachineStatus::Existing);
    EXPECT_TRUE(fs::exists(m_dir / "C" / "WINDOWS" / "QLX4.INI"));

    fs::path other = m_root / "other";
    fs::create_directories(other);
    std::ofstream(other / "x") << "x";
    EXPECT_EQ(launcher::ensure_machine(other.string()).status, MachineStatus::NotEmpty);
    EXPECT_FALSE(fs::exists(other / "machine.ini"));
}

TEST_F(MachineFolderTest, CommandsReportTheirStatus) {
    auto run = [](std::vector<std::string> args) {
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        std::FILE* sink = std::tmpfile();
        int status =
            launcher::launcher_main(static_cast<int>(argv.size()), argv.data(), sink, sink);
        std::fclose(sink);
        return status;
    };
    std::string dir = m_dir.string();
    EXPECT_EQ(run({"quillex", "machine", "create", dir}), 0);
    EXPECT_EQ(run({"quillex", "machine", "create", dir}), 2);
    // The window-system sample is linked in and waits for a user, whom headless has not.
    EXPECT_EQ(run({"quillex", "run", "controls", "--machine", dir, "--display", "headless"}),
              launcher::exit_failure);

    // run makes the machine on first use.
    std::string fresh = (m_root / "fresh").string();
    run({"quillex", "kestrim", "--machine", fresh, "--display", "headless"});
    EXPECT_TRUE(fs::exists(m_root / "fresh" / "D" / "KESTRIM.EXE"));

    // A script with a bad line stops run before anything is made.
    std::ofstream(m_root / "bad.txt") << "clik 1\n";
    std::string unused = (m_root / "unused").string();
    EXPECT_EQ(run({"quillex", "--machine", unused, "--script", (m_root / "bad.txt").string()}), 2);
    EXPECT_FALSE(fs::exists(m_root / "unused"));
}

} // namespace
