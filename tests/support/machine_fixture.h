// The test machine: a machine folder in a fresh temporary folder (drive folders A, C and D,
// the Windows directory C:\WINDOWS and a machine.ini), with its DOS file system and kernel
// installed as the current ones, and its host files at hand by their path below the machine
// folder ("C/WINDOWS/QLX4.INI").
#pragma once

#include "support/test_folder.h"

#include "base/machine_config.h"
#include "dos/file_system.h"
#include "kernel/kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace test_support {

class MachineFixture : public ::testing::Test {
  protected:
    // How SetUp leaves the machine.
    enum class Start {
        Booted, // with C:\WINDOWS, its file system and kernel installed
        Bare,   // the drive folders only, nothing installed: each case boots what it needs
    };
    explicit MachineFixture(Start start = Start::Booted) : m_start(start) {}

    // The [drives] lines the machine starts with, on top of a fresh machine's.
    virtual std::string drives() { return ""; }
    // Fills the empty machine folder m_dir.
    virtual void make_machine() {
        for (const char* drive : {"A", "C", "D"})
            std::filesystem::create_directories(m_dir / drive);
        if (m_start == Start::Booted)
            std::filesystem::create_directories(m_dir / "C" / "WINDOWS");
        write_machine_ini(drives(), "6.22");
    }

    void SetUp() override {
        m_folder.emplace("machine");
        m_dir = *m_folder / "machine";
        std::filesystem::create_directories(m_dir);
        make_machine();
        if (m_start == Start::Booted)
            install({});
    }
    void TearDown() override {
        shut_down();
        m_folder.reset();
    }

    // The machine started again with a new machine.ini: a new file system and kernel, the
    // drives' files as they are. drive_lines: the [drives] lines; dos_version: "6.22".
    dos::FileSystem& boot(const std::string& drive_lines, const std::string& dos_version = "6.22",
                          dos::FileSystemOptions options = {}) {
        shut_down();
        write_machine_ini(drive_lines, dos_version);
        return install(options);
    }
    dos::FileSystem& boot() { return boot(drives()); }
    // The kernel and the file system ended, as at the end of a session; the files stay.
    void shut_down() {
        m_kernel_scope.reset();
        m_kernel.reset();
        m_fs_scope.reset();
        m_fs.reset();
    }

    std::filesystem::path host(const std::string& relative) const { return m_dir / relative; }
    // A folder beside the machine folder, not in it: what hostile links inside point at.
    std::filesystem::path outside(const std::string& relative = "") const {
        return *m_folder / "outside" / relative;
    }

    void put(const std::string& relative, const std::string& bytes = "data") const {
        write_host_file(host(relative), bytes);
    }
    std::string get(const std::string& relative) const { return read_host_file(host(relative)); }
    void folder(const std::string& relative) const {
        std::filesystem::create_directories(host(relative));
    }
    // There at all, a link that leads nowhere included.
    bool host_exists(const std::string& relative) const {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::symlink_status(host(relative), ec));
    }
    bool is_folder(const std::string& relative) const {
        return std::filesystem::is_directory(host(relative));
    }
    // The names in a host folder, sorted.
    std::vector<std::string> listing(const std::string& relative) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(host(relative)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void make_read_only(const std::string& relative) const {
        ::chmod(host(relative).c_str(), 0444);
    }
    // DOS attributes, set through the platform as DOS would.
    void set_attributes(const std::string& dos_path, uint8_t attributes) const {
        ASSERT_EQ(m_fs->set_attributes(dos_path, attributes), dos::DosError::None) << dos_path;
    }

    std::filesystem::path m_dir; // the machine folder
    std::unique_ptr<dos::FileSystem> m_fs;
    std::unique_ptr<kernel::Kernel> m_kernel;

  private:
    void write_machine_ini(const std::string& drive_lines, const std::string& dos_version) const {
        put("machine.ini", "[machine]\ndos=" + dos_version + "\n[drives]\n" + drive_lines);
    }
    dos::FileSystem& install(dos::FileSystemOptions options) {
        std::string error;
        auto config = base::load_machine_config(m_dir.string(), &error);
        EXPECT_TRUE(config) << error;
        if (!config)
            config.emplace();
        m_fs = std::make_unique<dos::FileSystem>(*config, options);
        m_fs_scope = std::make_unique<dos::ScopedFileSystem>(*m_fs);
        m_kernel = std::make_unique<kernel::Kernel>(*config);
        m_kernel_scope = std::make_unique<kernel::KernelScope>(*m_kernel);
        return *m_fs;
    }
    Start m_start;
    std::optional<TestFolder> m_folder;
    std::unique_ptr<dos::ScopedFileSystem> m_fs_scope;
    std::unique_ptr<kernel::KernelScope> m_kernel_scope;
};

// The same machine with bare drives, for the DOS layer's own tests, which see the drives as
// DOS leaves them and boot the machine as each case needs.
class BareMachineFixture : public MachineFixture {
  protected:
    BareMachineFixture() : MachineFixture(Start::Bare) {}
};

} // namespace test_support
