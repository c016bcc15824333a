// A temporary machine on which the installer's module runs as a task, so that its texts,
// paths and files resolve as on a real run; no window is made.
#pragma once

#include "installer.h"
#include "support/machine_fixture.h"

#include <algorithm>
#include <iterator>

extern const unsigned char quillex_resources_installer[];
extern const size_t quillex_resources_installer_size;

namespace install_test {

class InstallerFixture : public test_support::MachineFixture {
  protected:
    void SetUp() override {
        MachineFixture::SetUp();
        m_kernel->modules().add({"INSTALL", install::INSTALL_WinMain, quillex_resources_installer,
                                 quillex_resources_installer_size});
        auto* task = m_kernel->start_task("INSTALL", "D:\\INSTALL.EXE");
        ASSERT_NE(task, nullptr);
        m_kernel->tasks().set_current(task->instance);
        install::hInstance = task->instance;
        install::LanguageOffset = 0;
        install::InstallConfig = {};
        install::InstallFlags = 0;
        std::copy(std::begin(install::InstallStrings), std::end(install::InstallStrings),
                  std::begin(m_saved_strings));
        put("D/DISK_ID", "QLXCD 033410\r\n");
    }
    void TearDown() override {
        std::copy(std::begin(m_saved_strings), std::end(m_saved_strings),
                  std::begin(install::InstallStrings));
        MachineFixture::TearDown();
    }

    const char* m_saved_strings[install::InstallStringCount] = {};
};

} // namespace install_test
