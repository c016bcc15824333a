// A kernel with the installer's and the utility's modules, and a task of one of them made
// current, as the programs' own code expects when it runs; made afresh for each input so that
// no input sees the memory or atoms of the one before.
#pragma once

#include "base/machine_config.h"
#include "kernel/kernel.h"

#include <string_view>

namespace fuzz {

enum class Program { Installer, Utility };

class ProgramTask {
  public:
    // The installer runs from D:\INSTALL.EXE, the utility from D:\KESTRIM.EXE.
    ProgramTask(const base::MachineConfig& machine, Program program);
    ~ProgramTask();
    ProgramTask(const ProgramTask&) = delete;
    ProgramTask& operator=(const ProgramTask&) = delete;

    kernel::Kernel& kernel() { return m_kernel; }
    HINSTANCE instance() const { return m_instance; }

  private:
    kernel::Kernel m_kernel;
    kernel::KernelScope m_scope;
    HINSTANCE m_instance = 0;
};

// The installer's built-in install.ini lines, put back after an input changed them.
class SavedInstallStrings {
  public:
    SavedInstallStrings();
    ~SavedInstallStrings();
    SavedInstallStrings(const SavedInstallStrings&) = delete;
    SavedInstallStrings& operator=(const SavedInstallStrings&) = delete;

  private:
    const char* m_strings[12];
};

// Every text field of the installer's configuration ends within its buffer.
void check_install_config();

} // namespace fuzz
