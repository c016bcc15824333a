// A fresh folder under the system's temporary folder, removed with the object.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace rc_test {

// Creates a randomly named folder on construction, lets a test write files into it, and deletes
// the folder with its contents on destruction.
class TempDir {
  public:
    TempDir() {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() /
                 ("quillex-rc-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        // With an error code remove_all does not throw for file system errors, which matters in a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    // A copy would delete the same folder while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    std::filesystem::path write(const std::string& name, const std::string& content) const {
        auto file = m_path / name;
        // Allows names with subfolders, such as "sub/ids.h".
        std::filesystem::create_directories(file.parent_path());
        // Binary, so line ends and odd bytes reach the disk unchanged.
        std::ofstream out(file, std::ios::binary);
        out << content;
        return file;
    }

  private:
    std::filesystem::path m_path;
};

} // namespace rc_test
