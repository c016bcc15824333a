/*
 * Tests the path functions whose answer depends on the simulated machine: whether its DOS version
 * admits network paths, and which directory a program was started from. These functions take no
 * kernel argument, so each test keeps a KernelScope over its own Kernel while it calls them.
 */
#include "common/paths.h"
#include "exact_buffer.h"
#include "kernel/kernel.h"

#include <gtest/gtest.h>
#include <string>

namespace {

base::MachineConfig machine_with_dos(uint16_t version) {
    base::MachineConfig config;
    config.dos_version = version;
    return config;
}

// Passed where the name is already in its final form; being called at all fails the test.
int question_never_expected(const char*) {
    ADD_FAILURE() << "the name was unchanged";
    return -1;
}

// The rows straddle the limit: 0x06FF is still refused and 0x0700 is the first accepted. The name
// stays the same either way.
TEST(PlatformQueries, NetworkPathsNeedDosSeven) {
    struct Case {
        uint16_t dos;
        int result;
    } cases[] = {{0x0616, -1}, {0x06FF, -1}, {0x0700, 0}, {0x070A, 0}, {0x0800, 0}};
    for (const auto& c : cases) {
        // The version is part of the configuration a kernel is built from, so each row needs a new
        // one.
        kernel::Kernel k(machine_with_dos(c.dos));
        kernel::KernelScope scope(k);
        ExactBuffer name("\\\\SERVER\\SHARE");
        EXPECT_EQ(NormalizeDirectoryName(name.data(), question_never_expected), c.result)
            << std::hex << c.dos;
        EXPECT_EQ(name.text(), "\\\\SERVER\\SHARE");
    }
}

class ModuleDirectoryTest : public ::testing::Test {
  protected:
    // Starts a task from the given file path and returns its instance, the handle
    // GetModuleDirectory looks the path up by. A failed start is reported and yields 0.
    HINSTANCE start(const char* module_file) {
        m_kernel.modules().add(kernel::ModuleImage{"INSTALL", nullptr, nullptr, 0});
        kernel::Task* task = m_kernel.start_task("INSTALL", module_file);
        EXPECT_NE(task, nullptr);
        return task != nullptr ? task->instance : 0;
    }
    // Declared before the scope that refers to it, so it is built first and destroyed last.
    kernel::Kernel m_kernel;
    kernel::KernelScope m_scope{m_kernel};
};

TEST_F(ModuleDirectoryTest, KeepsTheDirectoryWithItsBackslash) {
    struct Case {
        const char* file;
        size_t size;
        int result;
        const char* directory;
    } cases[] = {
        {"D:\\INSTALL.EXE", ModuleDirectorySize, 1, "D:\\"},
        {"D:\\SETUP\\DISK1\\INSTALL.EXE", ModuleDirectorySize, 1, "D:\\SETUP\\DISK1\\"},
        // A name cut by the buffer is cut back to the last whole directory.
        {"D:\\SETUP\\DISK1\\INSTALL.EXE", 12, 1, "D:\\SETUP\\"},
        {"D:\\SETUP\\DISK1\\INSTALL.EXE", 3, 0, ""},
    };
    for (const auto& c : cases) {
        HINSTANCE instance = start(c.file);
        ExactBuffer buffer("", c.size);
        EXPECT_EQ(GetModuleDirectory(instance, buffer.data(), buffer.size()), c.result)
            << c.file << " in " << c.size;
        // After a failure the content of the buffer is not compared.
        if (c.result == 1) {
            EXPECT_EQ(buffer.text(), c.directory) << c.file << " in " << c.size;
        }
    }
}

TEST_F(ModuleDirectoryTest, FailsForAnUnknownInstanceOrNoBuffer) {
    HINSTANCE instance = start("D:\\INSTALL.EXE");
    ExactBuffer buffer("", ModuleDirectorySize);
    EXPECT_EQ(
        GetModuleDirectory(static_cast<HINSTANCE>(instance + 0x100), buffer.data(), buffer.size()),
        0);
    EXPECT_EQ(GetModuleDirectory(instance, nullptr, ModuleDirectorySize), 0);
}

} // namespace
