/*
 * Checks the Win16 calls for the version, the system directories and strings. The first two groups
 * read the current kernel, so those tests build one and hold a KernelScope while they call; the
 * string helpers run without a kernel.
 */
#include "kernel/kernel.h"
#include "win16/kernel.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(SystemTest, VersionCarriesTheMachinesDos) {
    // The process id keeps test runs that share the temporary folder apart.
    auto dir = std::filesystem::temp_directory_path() /
               ("qx-kernel-version-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The DOS version fills the high word, major part first: 6.22 gives 0x0616, as 22 is 0x16. The
    // low word has the minor part on top, so Windows 3.10 is 0x0A03.
    struct Case {
        const char* dos;
        DWORD expected;
    } cases[] = {{"6.22", 0x06160A03}, {"7.10", 0x070A0A03}, {"5.0", 0x05000A03}};
    for (const auto& c : cases) {
        // The unnamed stream closes at the end of this statement, so the file is complete when the
        // configuration is loaded. Opening it again replaces the text of the previous case.
        std::ofstream(dir / "machine.ini") << "[machine]\ndos=" << c.dos << "\n";
        auto config = base::load_machine_config(dir.string(), nullptr);
        ASSERT_TRUE(config);
        kernel::Kernel k(*config);
        kernel::KernelScope scope(k);
        DWORD version = GetVersion();
        EXPECT_EQ(version, c.expected) << c.dos;
        EXPECT_EQ(LOBYTE(LOWORD(version)), 3) << "Windows 3.10";
        EXPECT_EQ(HIBYTE(LOWORD(version)), 10);
    }
    std::filesystem::remove_all(dir);
}

TEST(SystemTest, Directories) {
    kernel::Kernel k;
    kernel::KernelScope scope(k);
    char buffer[32] = {};
    EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 10u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS");
    EXPECT_EQ(GetSystemDirectory(buffer, sizeof buffer), 17u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS\\SYSTEM");
    // The path has 10 characters and needs 11 bytes with its terminator, one more than there is
    // here.
    char small[10] = "untouched";
    EXPECT_EQ(GetWindowsDirectory(small, sizeof small), 11u) << "the size it would need";
    EXPECT_STREQ(small, "untouched");
}

TEST(SystemTest, StringHelpers) {
    // The count includes the terminator, so six bytes keep five characters.
    char buffer[6];
    EXPECT_STREQ(lstrcpyn(buffer, "abcdefgh", sizeof buffer), "abcde");
    EXPECT_STREQ(lstrcpyn(buffer, "ab", sizeof buffer), "ab");
    EXPECT_EQ(lstrlen("abc"), 3);
    EXPECT_EQ(lstrlen(nullptr), 0);
    EXPECT_EQ(lstrcmpi("Progman", "PROGMAN"), 0);
    EXPECT_LT(lstrcmpi("a", "B"), 0);
    EXPECT_GT(lstrcmp("a", "B"), 0);
}

} // namespace
