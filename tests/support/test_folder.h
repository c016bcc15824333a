// A fresh folder for one test under the system's temporary folder, named after the process
// and the running test so that tests run side by side never share one, and removed with the
// object.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace test_support {

// The whole content of a host file; empty when it cannot be read.
inline std::string read_host_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A host file with these bytes, the folders on its way made.
inline void write_host_file(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class TestFolder {
  public:
    // tag starts the folder's name: qx-TAG-PID-SUITE-TEST.
    explicit TestFolder(std::string_view tag) {
        std::string name = "qx-" + std::string(tag) + "-" + std::to_string(::getpid());
        if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info())
            name += std::string("-") + test->test_suite_name() + "-" + test->name();
        for (char& c : name)
            if (c == '/')
                c = '_'; // parameterised tests name themselves with slashes
        m_path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const {
        return m_path / relative;
    }

    // A file below the folder with these bytes, the folders on its way made; its path.
    std::filesystem::path write(const std::filesystem::path& relative,
                                std::string_view bytes) const {
        write_host_file(m_path / relative, bytes);
        return m_path / relative;
    }
    std::string read(const std::filesystem::path& relative) const {
        return read_host_file(m_path / relative);
    }

  private:
    std::filesystem::path m_path;
};

} // namespace test_support
