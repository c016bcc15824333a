// A small machine in a temporary host folder, with its DOS file system and kernel installed as
// the current ones, for the utility's file layer. Host paths are below the machine folder
// ("C/QLX4/PEND"); DOS paths go through the platform as the utility's own calls do.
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

namespace utility_test {

class UtilityMachine : public ::testing::Test {
  protected:
    // Lines of the [drives] section of machine.ini.
    virtual std::string drives() { return ""; }

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("qx-utility-") + std::to_string(::getpid()) + "-" +
                           info->test_suite_name() + "-" + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        m_dir = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_dir);
        for (const char* folder : {"A", "C/WINDOWS", "D"})
            std::filesystem::create_directories(m_dir / folder);
        std::ofstream(m_dir / "machine.ini") << "[machine]\ndos=6.22\n[drives]\n" << drives();
        std::string error;
        auto config = kernel::load_machine_config(m_dir.string(), &error);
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

    void put(const std::string& relative, const std::string& bytes) {
        std::filesystem::create_directories((m_dir / relative).parent_path());
        std::ofstream(m_dir / relative, std::ios::binary) << bytes;
    }
    void folder(const std::string& relative) {
        std::filesystem::create_directories(m_dir / relative);
    }
    std::string get(const std::string& relative) {
        std::ifstream in(m_dir / relative, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    bool exists(const std::string& relative) { return std::filesystem::exists(m_dir / relative); }
    bool is_folder(const std::string& relative) {
        return std::filesystem::is_directory(m_dir / relative);
    }
    // DOS attributes, set through the platform as DOS would.
    void set_attributes(const std::string& dos_path, uint8_t attributes) {
        ASSERT_EQ(m_fs->set_attributes(dos_path, attributes), dos::DosError::None) << dos_path;
    }

    std::filesystem::path m_dir;
    std::unique_ptr<dos::FileSystem> m_fs;
    std::unique_ptr<dos::ScopedFileSystem> m_fs_scope;
    std::unique_ptr<kernel::Kernel> m_kernel;
    std::unique_ptr<kernel::KernelScope> m_kernel_scope;
};

} // namespace utility_test
