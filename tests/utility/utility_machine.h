// A small machine in a temporary host folder, with its DOS file system and kernel installed as
// the current ones, for the utility's file layer. Host paths are below the machine folder
// ("C/QLX4/PEND"); DOS paths go through the platform as the utility's own calls do.
#pragma once

#include "../kernel/machine_fixture.h"

#include <cstdint>
#include <string>

namespace utility_test {

class UtilityMachine : public kernel_test::MachineFixture {
  protected:
    void folder(const std::string& relative) {
        std::filesystem::create_directories(m_dir / relative);
    }
    bool exists(const std::string& relative) { return host_exists(relative); }
    bool is_folder(const std::string& relative) {
        return std::filesystem::is_directory(m_dir / relative);
    }
    // DOS attributes, set through the platform as DOS would.
    void set_attributes(const std::string& dos_path, uint8_t attributes) {
        ASSERT_EQ(m_fs->set_attributes(dos_path, attributes), dos::DosError::None) << dos_path;
    }
};

} // namespace utility_test
