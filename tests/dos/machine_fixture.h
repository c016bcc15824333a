// A throw-away machine folder for the DOS layer's tests: drive folders A, C and D, a
// machine.ini of the test's choosing, and a FileSystem installed as the current one.
#pragma once

#include "base/machine_config.h"
#include "dos/file_system.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace dostest {

// Gives each test its own machine folder under the host's temporary directory and removes it
// afterwards. A test lays out host files with put() and folder(), then calls boot(), which writes
// machine.ini, loads it and makes the new FileSystem current. boot() may be called again in one
// test: the folder's files stay, while the session is replaced.
class MachineFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        // Parameterized tests have slashes in their names, which would otherwise turn into nested
        // folders.
        for (char& c : name)
            if (c == '/')
                c = '-';
        // The process id and the test's name keep tests running side by side out of each other's
        // folders.
        m_root = std::filesystem::temp_directory_path() /
                 ("qx-dos-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(m_root);
        std::filesystem::remove_all(outside());
        for (const char* drive : {"A", "C", "D"})
            std::filesystem::create_directories(m_root / drive);
    }
    void TearDown() override {
        // The scope refers to the file system, so it is released first; boot() keeps the same
        // order.
        m_scope.reset();
        m_fs.reset();
        // With an error code, a folder that cannot be removed does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
        std::filesystem::remove_all(outside(), ec);
    }

    // drives: the [drives] lines; dos: the DOS version text.
    dos::FileSystem& boot(const std::string& drives = "A=floppy 1457664\nC=fixed\nD=cdrom\n",
                          const std::string& dos_version = "6.22",
                          dos::FileSystemOptions options = {}) {
        m_scope.reset();
        m_fs.reset();
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete when it is loaded below.
        std::ofstream(m_root / "machine.ini") << "[machine]\ndos=" << dos_version << "\n[drives]\n"
                                              << drives;
        std::string error;
        auto config = base::load_machine_config(m_root.string(), &error);
        EXPECT_TRUE(config) << error;
        m_fs = std::make_unique<dos::FileSystem>(*config, options);
        m_scope = std::make_unique<dos::ScopedFileSystem>(*m_fs);
        return *m_fs;
    }

    std::filesystem::path host(const std::string& relative) const { return m_root / relative; }
    // A folder beside the machine folder, not in it: what hostile links inside point at.
    std::filesystem::path outside(const std::string& relative = "") const {
        return std::filesystem::path(m_root.string() + "-outside") / relative;
    }

    void put(const std::string& relative, const std::string& bytes = "data") const {
        auto path = host(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    void folder(const std::string& relative) const {
        std::filesystem::create_directories(host(relative));
    }
    std::string slurp(const std::string& relative) const { return bytes_of(host(relative)); }
    static std::string bytes_of(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    bool host_exists(const std::string& relative) const {
        std::error_code ec;
        // symlink_status does not follow links, so a link whose target is gone still counts as
        // existing.
        return std::filesystem::exists(std::filesystem::symlink_status(host(relative), ec));
    }
    // The names in a host folder, sorted.
    std::vector<std::string> listing(const std::string& relative) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(host(relative)))
            names.push_back(entry.path().filename().string());
        // A directory iterator promises no order, so the names are sorted to be comparable with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    void make_read_only(const std::string& relative) const {
        ::chmod(host(relative).c_str(), 0444);
    }

    std::filesystem::path m_root;
    std::unique_ptr<dos::FileSystem> m_fs;
    // Declared after m_fs, so it is also destroyed before it.
    std::unique_ptr<dos::ScopedFileSystem> m_scope;
};

} // namespace dostest
