/*
 * Follows a program file on the emulated drives until it runs as a task. The text stub in the file
 * gives a module name, read_program_file matches that name with a registered module, and WinExec
 * hands the match to a starter callback. The fixture registers three modules and plants the files,
 * then collects trace lines and starter calls in two vectors that the tests read back. The starter
 * is left out of the set-up, so that WinExec can also be tested without one.
 */
#include "kernel/program_file.h"
#include "support/machine_fixture.h"
#include "win16/kernel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int dummy_main(HINSTANCE, HINSTANCE, LPSTR, int) {
    return 0;
}

// The name comes back in upper case (qlx gives QLX) and needs no line end after it, but the prefix
// must match in case and begin at the very first byte. An empty name, or one with a blank in it,
// gives nullopt.
TEST(ProgramStub, FirstLineNamesTheModule) {
    struct Case {
        std::string bytes;
        std::optional<std::string> expected;
    } cases[] = {
        {"QUILLEX PROGRAM INSTALL\r\nanything else", "INSTALL"},
        {"QUILLEX PROGRAM KESTRIM\n", "KESTRIM"},
        {"QUILLEX PROGRAM READERSETUP", "READERSETUP"},
        {"QUILLEX PROGRAM qlx\r\n", "QLX"},
        {"quillex program INSTALL\r\n", std::nullopt},
        {"QUILLEX PROGRAM \r\n", std::nullopt},
        {"QUILLEX PROGRAM TWO WORDS\r\n", std::nullopt},
        {"\r\nQUILLEX PROGRAM INSTALL\r\n", std::nullopt},
        {std::string("MZ\x90\0\3\0", 6), std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kernel::parse_program_stub(c.bytes), c.expected) << c.bytes;
}

class ProgramFileTest : public test_support::MachineFixture {
  protected:
    void SetUp() override {
        MachineFixture::SetUp();
        m_kernel->modules().add({"INSTALL", dummy_main, nullptr, 0});
        m_kernel->modules().add({"KESTRIM", dummy_main, nullptr, 0});
        m_kernel->modules().add({"PROGMAN", dummy_main, nullptr, 0});
        put("D/INSTALL.EXE", "QUILLEX PROGRAM INSTALL\r\n");
        put("D/KESTRIM.EXE", "QUILLEX PROGRAM KESTRIM\r\n");
        put("D/QLX.EXE", "QUILLEX PROGRAM QLX\r\n"); // not linked into this test
        put("D/README.TXT", "Read me\r\n");
        put("C/WINDOWS/PROGMAN.EXE", "QUILLEX PROGRAM PROGMAN\r\n");
        // The sink receives a string_view, so the line is copied into m_trace, which is compared
        // after the traced call has returned.
        m_kernel->set_trace(kernel::TraceSink::to_function(
            [this](std::string_view line) { m_trace.emplace_back(line); }));
    }
    // Call this before WinExec. The starter records the request, runs it as a task at once and
    // returns the task's instance, which WinExec passes on as its own result.
    void install_starter() {
        m_kernel->set_program_starter([this](const kernel::ProgramStart& start) -> UINT {
            m_starts.push_back(start);
            kernel::Task* task =
                m_kernel->start_task(start.module->name, start.module_file, start.arguments);
            return task->instance;
        });
    }
    std::vector<kernel::ProgramStart> m_starts;
    std::vector<std::string> m_trace;
};

// Error 2 is a missing file, 3 a missing folder, and 11 a file that leads to no registered module,
// whether plain text or the stub for QLX. Paths come back in upper case with backslashes, so
// D:/KESTRIM.EXE becomes D:\KESTRIM.EXE. With an error, module_file is empty and image is null.
TEST_F(ProgramFileTest, ReadProgramFile) {
    struct Case {
        const char* path;
        UINT error;
        const char* module_file;
    } cases[] = {
        {"D:\\INSTALL.EXE", 0, "D:\\INSTALL.EXE"},
        {"d:\\install.exe", 0, "D:\\INSTALL.EXE"},
        {"D:/KESTRIM.EXE", 0, "D:\\KESTRIM.EXE"},
        {"D:\\SETUP.EXE", 2, ""},
        {"D:\\FREE\\PC\\FOLIREAD\\DISK1\\SETUP.EXE", 3, ""},
        {"D:\\README.TXT", 11, ""},
        {"D:\\QLX.EXE", 11, ""},
        {"A:\\INSTALL.EXE", 2, ""},
    };
    for (const auto& c : cases) {
        kernel::ProgramLookup lookup = kernel::read_program_file(c.path);
        EXPECT_EQ(lookup.error, c.error) << c.path;
        EXPECT_EQ(lookup.module_file, c.module_file) << c.path;
        EXPECT_EQ(lookup.image != nullptr, c.error == 0) << c.path;
    }
}

// The file is looked up before the starter matters: a missing file still gives 2, while one that
// resolves gives 0 for want of a starter.
TEST_F(ProgramFileTest, WinExecWithoutStarterFails) {
    EXPECT_EQ(WinExec("D:\\INSTALL.EXE", SW_SHOWNORMAL), 0u);
    EXPECT_EQ(WinExec("D:\\NOTHERE.EXE", SW_SHOWNORMAL), 2u);
    EXPECT_EQ(m_trace, (std::vector<std::string>{R"(exec "D:\\INSTALL.EXE" 1 -> 0)",
                                                 R"(exec "D:\\NOTHERE.EXE" 1 -> 2)"}));
}

TEST_F(ProgramFileTest, WinExecHandsTheProgramToTheStarter) {
    install_starter();
    UINT result = WinExec("d:\\kestrim.exe  /backup now", SW_SHOWMINIMIZED);
    // Results under 32 are error codes. The assertion ends the test here, before the value is used
    // as an instance to find a task.
    ASSERT_GE(result, 32u);
    ASSERT_EQ(m_starts.size(), 1u);
    EXPECT_EQ(m_starts[0].module->name, "KESTRIM");
    EXPECT_EQ(m_starts[0].module_file, "D:\\KESTRIM.EXE");
    // Both blanks after the file name are dropped, while the one inside the arguments stays.
    EXPECT_EQ(m_starts[0].arguments, "/backup now");
    EXPECT_EQ(m_starts[0].show, SW_SHOWMINIMIZED);
    EXPECT_EQ(m_kernel->tasks().find(static_cast<HINSTANCE>(result))->module_file,
              "D:\\KESTRIM.EXE");
    // The instance differs with the tasks started, so the expected line is built from the result
    // itself.
    EXPECT_EQ(m_trace.back(),
              R"(exec "d:\\kestrim.exe  /backup now" 2 -> )" + std::to_string(result));

    EXPECT_EQ(WinExec("D:\\FREE\\PC\\FOLIREAD\\DISK1\\SETUP.EXE", SW_SHOWNORMAL), 3u);
    EXPECT_EQ(WinExec("D:\\README.TXT", SW_SHOWNORMAL), 11u);
    EXPECT_EQ(WinExec("", SW_SHOWNORMAL), 2u);
    EXPECT_EQ(WinExec(nullptr, SW_SHOWNORMAL), 2u);
    EXPECT_EQ(m_starts.size(), 1u) << "failures never reach the starter";
}

TEST_F(ProgramFileTest, WinExecSearchesForABareName) {
    install_starter();
    // No extension: .EXE; no directory: the Windows directory, then the caller's directory.
    EXPECT_GE(WinExec("progman", SW_SHOWNORMAL), 32u);
    EXPECT_EQ(m_starts.back().module_file, "C:\\WINDOWS\\PROGMAN.EXE");
    EXPECT_EQ(WinExec("KESTRIM.EXE", SW_SHOWNORMAL), 2u) << "outside a task, D: is not searched";
    kernel::Task* installer = m_kernel->start_task("INSTALL", "D:\\INSTALL.EXE");
    kernel::TaskSwitch in_installer(installer->instance);
    EXPECT_GE(WinExec("KESTRIM", SW_SHOWNORMAL), 32u);
    EXPECT_EQ(m_starts.back().module_file, "D:\\KESTRIM.EXE");
    EXPECT_EQ(m_starts.back().arguments, "");
}

} // namespace
