/*
 * Sets up what the installer's and the utility's code expects around it, so that a fuzz target can
 * call their functions directly. A ProgramTask has a kernel of its own, but the programs' globals
 * belong to the process and outlast it, so it sets them anew each time. The install strings are
 * not among those: a target that reads new ones keeps a SavedInstallStrings alive meanwhile. The
 * configuration check comes last, after the installer's code has filled the fields.
 */
#include "program_task.h"

#include "fuzz_machine.h"
#include "installer.h"
#include "kestrim.h"

#include <algorithm>
#include <cstring>
#include <iterator>

extern const unsigned char quillex_resources_installer[];
extern const size_t quillex_resources_installer_size;
extern const unsigned char quillex_resources_kestrim[];
extern const size_t quillex_resources_kestrim_size;

namespace fuzz {

static_assert(install::InstallStringCount == 12);

ProgramTask::ProgramTask(const base::MachineConfig& machine, Program program)
    : m_kernel(machine), m_scope(m_kernel) {
    // Both modules are added whichever program is asked for, and before start_task looks one up by
    // name.
    m_kernel.modules().add({"INSTALL", install::INSTALL_WinMain, quillex_resources_installer,
                            quillex_resources_installer_size});
    m_kernel.modules().add({"KESTRIM", kestrim::KESTRIM_WinMain, quillex_resources_kestrim,
                            quillex_resources_kestrim_size});
    kernel::Task* task = program == Program::Installer
                             ? m_kernel.start_task("INSTALL", "D:\\INSTALL.EXE")
                             : m_kernel.start_task("KESTRIM", "D:\\KESTRIM.EXE");
    check(task != nullptr, "the program's task does not start");
    m_instance = task->instance;
    m_kernel.tasks().set_current(m_instance);
    // Both programs get the one task's instance, though only the chosen one was started.
    install::hInstance = m_instance;
    kestrim::hInstance = m_instance;
    install::LanguageOffset = 0;
    kestrim::LanguageOffset = 0;
    // Text left by one input would otherwise make the next result depend on it, and a finding
    // would not repeat from its input alone.
    install::InstallConfig = {};
    install::InstallFlags = 0;
}

ProgramTask::~ProgramTask() {
    // The body runs before the members are destroyed, so neither program keeps the instance once
    // the kernel is gone.
    install::hInstance = 0;
    kestrim::hInstance = 0;
}

SavedInstallStrings::SavedInstallStrings() {
    std::copy(std::begin(install::InstallStrings), std::end(install::InstallStrings),
              std::begin(m_strings));
}

SavedInstallStrings::~SavedInstallStrings() {
    // Runs at the end of the scope, also on an early return, so one input's lines do not reach the
    // next.
    std::copy(std::begin(m_strings), std::end(m_strings), std::begin(install::InstallStrings));
}

namespace {

template <size_t N>
void check_field(const char (&field)[N]) {
    // N comes from the array's type, so the search stops at the field's end: four bytes "abcd" in
    // a char[4] fail, "abc" with its NUL passes.
    check(::memchr(field, '\0', N) != nullptr, "a configuration text runs past its buffer");
}

} // namespace

void check_install_config() {
    // The fields are named one by one, so a text added to the structure is checked only once it is
    // listed here.
    const install::InstallConfigData& c = install::InstallConfig;
    check_field(c.WindowsDir);
    check_field(c.ConfigFilePath);
    check_field(c.CdRoot);
    check_field(c.Working);
    check_field(c.PrinterFonts);
    check_field(c.SoftwareDir);
    check_field(c.DealerName);
    check_field(c.DealerAddress);
    check_field(c.DealerPhone);
    check_field(c.DealerFax);
    check_field(c.VATNumber);
    check_field(c.DealerNumber);
    check_field(c.CardNumber);
    check_field(c.CardHolder);
    check_field(c.ExpirationDate);
    check_field(c.UserName);
    check_field(c.CompanyName);
    check_field(c.CompanyAddress);
    check_field(c.CompanyCity);
    check_field(c.CompanyCountry);
    check_field(c.CompanyZip);
    check_field(c.CompanyPhone);
    check_field(c.CompanyFax);
}

} // namespace fuzz
