/*
 * Makes machine folders on the host's disk and checks what create, ensure and reset leave in them,
 * both through the launcher functions and through the command line. Each test starts from its own
 * path inside a test folder, and that path does not exist until the test or the launcher makes it.
 * Most checks compare whole files or sets of file names, so an extra file fails a test as surely
 * as a lost one. The refusals are checked twice over: by the status returned and by the user's
 * files still being there afterwards.
 */
#include "app/machine_folder.h"

#include "app/commands.h"
#include "base/machine_config.h"
#include "support/test_folder.h"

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
    // Binary mode keeps CR LF as it is on the disk, which the comparisons with "\r\n" texts depend
    // on.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every regular file below root, relative, '/' separators; dot files of the source tree aside.
std::set<std::string> files_below(const fs::path& root) {
    // Only the file's own name is tested for the dot, so a file with a plain name inside a dot
    // folder is still listed. Folders themselves are left out, which is why empty drives are
    // checked with is_empty instead.
    std::set<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
            out.insert(fs::relative(entry.path(), root).generic_string());
    return out;
}

class MachineFolderTest : public ::testing::Test {
  protected:
    // Without QUILLEX_SOURCE_DIR the CD is looked for below the working directory, so the tests
    // then have to run from the top of the source tree.
    static fs::path source_cd() {
        const char* source = std::getenv("QUILLEX_SOURCE_DIR");
        return fs::path(source ? source : ".") / "cd";
    }

    // The order of these three matters: members are initialised as declared, and each path is
    // built from the one before it.
    test_support::TestFolder m_folder{"machine"};
    const fs::path m_root = m_folder.path();
    const fs::path m_dir = m_root / "m";
};

TEST_F(MachineFolderTest, FreshMachineHasTheDocumentedLayout) {
    auto result = launcher::create_machine(m_dir.string());
    ASSERT_EQ(result.status, MachineStatus::Created) << result.error;

    // The file has to match the default text byte for byte, and the same folder is then loaded as
    // a configuration, so the default is also shown to be one the loader accepts.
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
    EXPECT_EQ(read_file(m_dir / "C" / "WINDOWS" / "TASKMAN.EXE"), "QUILLEX PROGRAM TASKMAN\r\n");
    EXPECT_EQ(read_file(m_dir / "C" / "WINDOWS" / "WRITE.EXE"), "QUILLEX PROGRAM WRITE\r\n");
    EXPECT_EQ(read_file(m_dir / "C" / "WINDOWS" / "NOTEPAD.EXE"), "QUILLEX PROGRAM NOTEPAD\r\n");
    EXPECT_EQ(read_file(m_dir / "C" / "WINDOWS" / "WIN.INI"), launcher::default_win_ini());
}

// WIN.INI's [Extensions] name the program for a document by its extension, the ^ standing
// for the document's name.
TEST_F(MachineFolderTest, WinIniOpensWriteAndTextDocuments) {
    const std::string ini = launcher::default_win_ini();
    // The line ends around the heading are part of the search, so the text counts only as a whole
    // line. The entries are then searched from the heading's position on; the CR LF before the
    // first entry may be the one that ends the heading.
    const auto section = ini.find("\r\n[Extensions]\r\n");
    ASSERT_NE(section, std::string::npos) << ini;
    EXPECT_NE(ini.find("\r\nwri=write.exe ^.wri\r\n", section), std::string::npos) << ini;
    EXPECT_NE(ini.find("\r\ntxt=notepad.exe ^.txt\r\n", section), std::string::npos) << ini;
    // Steps from one LF to the next and looks at the character before it. In "a\r\nb\r\n" the LFs
    // are at 2 and 5, and the characters looked at are at 1 and 4.
    for (size_t i = ini.find('\n'); i != std::string::npos; i = ini.find('\n', i + 1))
        ASSERT_EQ(ini[i - 1], '\r') << "a bare LF at offset " << i;
}

TEST_F(MachineFolderTest, SystemIniDescribesAnEnglishBoot) {
    ASSERT_EQ(launcher::create_machine(m_dir.string()).status, MachineStatus::Created);
    std::string ini = read_file(m_dir / "C" / "WINDOWS" / "SYSTEM.INI");
    EXPECT_EQ(ini, launcher::default_system_ini());
    auto section = ini.find("[boot.description]\r\n");
    ASSERT_NE(section, std::string::npos);
    auto language = ini.find("\r\nlanguage.dll=English (American)\r\n", section);
    EXPECT_NE(language, std::string::npos);
    // Starting one past the section's own bracket finds the next heading, if there is one. As
    // there must be none, the language entry found after the section start can belong to no other
    // section.
    EXPECT_EQ(ini.find('[', section + 1), std::string::npos) << "language.dll in a later section";
    for (size_t i = ini.find('\n'); i != std::string::npos; i = ini.find('\n', i + 1))
        ASSERT_EQ(ini[i - 1], '\r') << "a bare LF at offset " << i;
}

TEST_F(MachineFolderTest, DriveDIsAByteCopyOfTheBundledCd) {
    ASSERT_EQ(launcher::create_machine(m_dir.string()).status, MachineStatus::Created);
    auto expected = files_below(source_cd());
    // An empty list would let the comparisons below hold with nothing copied, so the test stops
    // here instead.
    ASSERT_FALSE(expected.empty()) << "no CD at " << source_cd();
    // Comparing the sets of names first catches files that are missing or too many; the loop then
    // compares the bytes of each one.
    EXPECT_EQ(files_below(m_dir / "D"), expected);
    for (const auto& name : expected)
        EXPECT_EQ(read_file(m_dir / "D" / name), read_file(source_cd() / name)) << name;
}

TEST_F(MachineFolderTest, ANonEmptyFolderIsRefused) {
    fs::create_directories(m_dir);
    // The unnamed stream is destroyed at the end of the statement, which writes and closes the
    // file before create_machine looks at the folder. The other one-line files in these tests work
    // the same way.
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

// Only content makes create refuse: a folder that exists but is empty is filled, and missing
// folders above the machine are made along with it.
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
    // This file is in no fresh machine, so finding it after the second call shows that ensure left
    // the drives alone and did not make them again.
    std::ofstream(m_dir / "C" / "WINDOWS" / "QLX4.INI") << "[Settings]\n";
    EXPECT_EQ(launcher::ensure_machine(m_dir.string()).status, MachineStatus::Existing);
    EXPECT_TRUE(fs::exists(m_dir / "C" / "WINDOWS" / "QLX4.INI"));

    fs::path other = m_root / "other";
    fs::create_directories(other);
    std::ofstream(other / "x") << "x";
    // Without a machine in it, a folder with files is refused as create refuses it, and no
    // machine.ini is put beside the user's file.
    EXPECT_EQ(launcher::ensure_machine(other.string()).status, MachineStatus::NotEmpty);
    EXPECT_FALSE(fs::exists(other / "machine.ini"));
}

TEST_F(MachineFolderTest, CommandsReportTheirStatus) {
    // The arguments are taken by value because argv needs pointers to writable characters, and
    // those strings have to live until launcher_main returns. Both output streams go to one
    // temporary file that is never read: only the status is of interest here.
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
    // The same command a second time finds the machine the first one made and fails with 2, while
    // reset accepts that folder.
    EXPECT_EQ(run({"quillex", "machine", "create", dir}), 2);
    EXPECT_EQ(run({"quillex", "machine", "reset", dir}), 0);
    EXPECT_EQ(run({"quillex", "machine", "reset", (m_root / "none").string()}),
              launcher::exit_cannot_run);
    EXPECT_EQ(run({"quillex", "machine", "reset"}), launcher::exit_usage);
    // The window-system sample is linked in and waits for a user, whom headless has not.
    EXPECT_EQ(run({"quillex", "run", "controls", "--machine", dir, "--display", "headless"}),
              launcher::exit_failure);

    // run makes the machine on first use.
    std::string fresh = (m_root / "fresh").string();
    // The status is left unchecked, since only the CD file in the new folder matters. The program
    // is named without the word run before it.
    run({"quillex", "kestrim", "--machine", fresh, "--display", "headless"});
    EXPECT_TRUE(fs::exists(m_root / "fresh" / "D" / "KESTRIM.EXE"));

    // A script with a bad line stops run before anything is made.
    std::ofstream(m_root / "bad.txt") << "clik 1\n";
    std::string unused = (m_root / "unused").string();
    EXPECT_EQ(run({"quillex", "--machine", unused, "--script", (m_root / "bad.txt").string()}), 2);
    EXPECT_FALSE(fs::exists(m_root / "unused"));
}

} // namespace

namespace {

// A reset makes every drive as create makes it and keeps the machine's own settings.
TEST_F(MachineFolderTest, ResetMakesTheDrivesFreshAndKeepsMachineIni) {
    ASSERT_EQ(launcher::create_machine(m_dir.string()).status, MachineStatus::Created);
    // These settings differ from the defaults and name a drive E, so the test can tell whether
    // reset kept the file and whether it made the drives from it.
    const std::string settings = "[machine]\r\ndos=7.10\r\ncolors=2\r\n[drives]\r\nA=floppy "
                                 "300000\r\nC=fixed 2000000\r\nD=cdrom\r\nE=fixed\r\n";
    // Written in binary so that the bytes on the disk equal the string, which is compared with the
    // whole file after the reset.
    std::ofstream(m_dir / "machine.ini", std::ios::binary) << settings;
    // What a session leaves: an installation, a backup, a changed CD, another drive's files.
    fs::create_directories(m_dir / "C" / "QLX4" / "PEND");
    std::ofstream(m_dir / "C" / "WINDOWS" / "QLX4.INI") << "[Install1]\r\nWorking=C:\\QLX4\r\n";
    std::ofstream(m_dir / "C" / "QLX4" / "PEND" / "ORDER1.DAT") << "order";
    std::ofstream(m_dir / "A" / "QLX4.INI") << "a backup";
    // Write permission is added first so that a read-only copy can also be removed on hosts that
    // refuse to delete one.
    fs::permissions(m_dir / "D" / "cdr0m.des", fs::perms::owner_write, fs::perm_options::add);
    fs::remove(m_dir / "D" / "cdr0m.des");
    fs::create_directories(m_dir / "E" / "OWN");
    std::ofstream(m_dir / "E" / "OWN" / "FILE.TXT") << "on E:";
    fs::create_directories(m_dir / ".dosattrib");
    std::ofstream(m_dir / ".dosattrib" / "C") << "0x02 QLX4/PEND\n";

    auto result = launcher::reset_machine(m_dir.string());
    // A reset that worked reports Created, the same status as a new machine.
    ASSERT_EQ(result.status, MachineStatus::Created) << result.error;
    EXPECT_EQ(read_file(m_dir / "machine.ini"), settings);
    // A second, untouched machine serves as the model, so the test needs no list of its own of
    // what belongs on each drive.
    const fs::path fresh = m_root / "fresh";
    ASSERT_EQ(launcher::create_machine(fresh.string()).status, MachineStatus::Created);
    // Only names are compared here; the file deleted from D is compared by content below. E is
    // checked by itself, because the settings above ask for it and it must come back as an empty
    // folder.
    for (const char* drive : {"A", "C", "D"})
        EXPECT_EQ(files_below(m_dir / drive), files_below(fresh / drive)) << drive;
    EXPECT_EQ(read_file(m_dir / "D" / "cdr0m.des"), read_file(fresh / "D" / "cdr0m.des"));
    EXPECT_TRUE(fs::is_directory(m_dir / "E"));
    EXPECT_TRUE(fs::is_empty(m_dir / "E"));
    EXPECT_FALSE(fs::exists(m_dir / ".dosattrib"));
}

// What a reset refuses, it refuses before anything is changed.
TEST_F(MachineFolderTest, ResetRefusesWhatIsNoMachineOrInUseOrALinkedDrive) {
    // A folder called C does not make a machine: the refusal has to come although the layout looks
    // like one, and the file in it has to survive.
    fs::create_directories(m_dir / "C");
    std::ofstream(m_dir / "C" / "NOTES.TXT") << "the user's";
    auto plain = launcher::reset_machine(m_dir.string());
    EXPECT_EQ(plain.status, MachineStatus::NotEmpty);
    EXPECT_NE(plain.error.find("is not a machine"), std::string::npos) << plain.error;
    EXPECT_EQ(read_file(m_dir / "C" / "NOTES.TXT"), "the user's");
    EXPECT_EQ(launcher::reset_machine((m_root / "none").string()).status, MachineStatus::NotEmpty);

    const fs::path machine = m_root / "used";
    ASSERT_EQ(launcher::create_machine(machine.string()).status, MachineStatus::Created);
    std::ofstream(machine / "C" / "WINDOWS" / "QLX4.INI") << "installed";
    {
        // The lock is held by this variable until the closing brace, so the reset inside the block
        // meets a session in progress. The link case comes after the block because it expects
        // Failed, not InUse.
        launcher::LockAttempt held = launcher::SessionLock::take(machine.string());
        ASSERT_TRUE(held.lock);
        auto in_use = launcher::reset_machine(machine.string());
        EXPECT_EQ(in_use.status, MachineStatus::InUse) << in_use.error;
        EXPECT_EQ(read_file(machine / "C" / "WINDOWS" / "QLX4.INI"), "installed");
    }

    // A drive mapped onto a folder of the user's keeps that folder's files.
    const fs::path own = m_root / "own-floppy";
    fs::create_directories(own);
    std::ofstream(own / "KEEP.DAT") << "kept";
    // The drive's folder has to go before a link can take its name.
    fs::remove_all(machine / "A");
    fs::create_directory_symlink(own, machine / "A");
    auto linked = launcher::reset_machine(machine.string());
    EXPECT_EQ(linked.status, MachineStatus::Failed);
    EXPECT_NE(linked.error.find("link"), std::string::npos) << linked.error;
    EXPECT_EQ(read_file(own / "KEEP.DAT"), "kept");
    // Drive C is an ordinary folder that a reset would empty. Its file still being there shows
    // that the link on A was noticed before any drive was touched.
    EXPECT_EQ(read_file(machine / "C" / "WINDOWS" / "QLX4.INI"), "installed");
}

} // namespace
