// A small emulated machine in a temporary host folder, with its DOS file system and kernel
// installed as the current ones, for tests that go through the DOS layer.
#pragma once

#include "dos/file_system.h"
#include "kernel/kernel.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace kernel_test {

class MachineFixture : public ::testing::Test {
  protected:
    // machine.ini lines for the [drives] section, on top of the fresh machine's.
    virtual std::string drives() { return ""; }

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "qx-machine-" + std::to_string(::getpid()) + "-" +
                           info->test_suite_name() + "-" + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_'; // parameterised tests name themselves with slashes
        m_dir = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_dir);
        for (const char* folder : {"A", "C/WINDOWS", "D"})
            std::filesystem::create_directories(m_dir / folder);
        std::ofstream(m_dir / "machine.ini") << "[machine]\ndos=6.22\n[drives]\n" << drives();
        std::string error;
        auto config = base::load_machine_config(m_dir.string(), &error);
        ASSERT_TRUE(config) << error;
        m_fs = std::make_unique<dos::FileSystem>(*config);
        m_fs_scope = std::make_unique<dos::ScopedFileSystem>(*m_fs);
        m_kernel = std::make_unique<kernel::Kernel>(*config);
        m_kernel_scope = std::make_unique<kernel::KernelScope>(*m_kernel);
    }

    void TearDown() override {
        m_kernel_scope.reset();
        m_kernel.reset();
        m_fs_scope.reset();
        m_fs.reset();
        std::filesystem::remove_all(m_dir);
    }

    // Host files, by their path below the machine folder ("C/WINDOWS/QLX4.INI").
    void put(const std::string& relative, const std::string& bytes) {
        std::filesystem::create_directories((m_dir / relative).parent_path());
        std::ofstream(m_dir / relative, std::ios::binary) << bytes;
    }
    std::string get(const std::string& relative) {
        std::ifstream in(m_dir / relative, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    bool host_exists(const std::string& relative) {
        return std::filesystem::exists(m_dir / relative);
    }

    std::filesystem::path m_dir;
    std::unique_ptr<dos::FileSystem> m_fs;
    std::unique_ptr<dos::ScopedFileSystem> m_fs_scope;
    std::unique_ptr<kernel::Kernel> m_kernel;
    std::unique_ptr<kernel::KernelScope> m_kernel_scope;
};

} // namespace kernel_test
