/*
 * Ties module names to the WinMain functions linked into the program and to their compiled
 * resources, and hands the results to a session's kernel. register_modules fetches that kernel's
 * module table and adds what the small functions above it build. Those in the unnamed namespace
 * serve it alone; the others can also be called through the header.
 */
#include "app/modules.h"

#include "kernel/kernel.h"
#include "shell/progman.h"

#include "controls_sample.h"
#include "installer.h"
#include "kestrim.h"
#include "rc/compiled_resources.h"
#include "standins.h"

// The sample, Write and Notepad resources used below have no line here, so an included header has
// to declare them.
QUILLEX_RESOURCES(installer);
QUILLEX_RESOURCES(kestrim);
QUILLEX_RESOURCES(progman);
QUILLEX_RESOURCES(purchaser);
QUILLEX_RESOURCES(type_browser);

namespace launcher {

namespace {

kernel::ModuleImage controls_sample() {
    return kernel::ModuleImage{"CONTROLS", CONTROLS_WinMain, quillex_resources_sample_controls,
                               quillex_resources_sample_controls_size};
}

kernel::ModuleImage installer() {
    return kernel::ModuleImage{"INSTALL", install::INSTALL_WinMain, quillex_resources_installer,
                               quillex_resources_installer_size};
}

kernel::ModuleImage utility() {
    return kernel::ModuleImage{"KESTRIM", kestrim::KESTRIM_WinMain, quillex_resources_kestrim,
                               quillex_resources_kestrim_size};
}

} // namespace

kernel::ModuleImage progman_module() {
    return kernel::ModuleImage{"PROGMAN", progman::PROGMAN_WinMain, quillex_resources_progman,
                               quillex_resources_progman_size};
}

kernel::ModuleImage task_list_module() {
    // The Task List shares Program Manager's resources, so a change to those reaches both modules.
    return kernel::ModuleImage{"TASKMAN", progman::TASKMAN_WinMain, quillex_resources_progman,
                               quillex_resources_progman_size};
}

std::vector<kernel::ModuleImage> standin_modules() {
    // READERSETUP passes no resources. The braced list is copied into the vector, so ModuleImage
    // has to stay copyable.
    return {kernel::ModuleImage{"QLX", qlx::QLX_WinMain, quillex_resources_purchaser,
                                quillex_resources_purchaser_size},
            kernel::ModuleImage{"BROWSER", browser::BROWSER_WinMain, quillex_resources_type_browser,
                                quillex_resources_type_browser_size},
            kernel::ModuleImage{"READERSETUP", readersetup::READERSETUP_WinMain},
            kernel::ModuleImage{"WRITE", writer::WRITE_WinMain, quillex_resources_write,
                                quillex_resources_write_size},
            kernel::ModuleImage{"NOTEPAD", notepad::NOTEPAD_WinMain, quillex_resources_notepad,
                                quillex_resources_notepad_size}};
}

void register_modules(kernel::Kernel& kernel) {
    kernel::ModuleTable& modules = kernel.modules();
    modules.add(installer());
    modules.add(utility());
    modules.add(progman_module());
    modules.add(task_list_module());
    // The returned vector lives until the loop ends, and the non-const reference lets each image
    // be moved out of it.
    for (kernel::ModuleImage& image : standin_modules())
        modules.add(std::move(image));
    modules.add(controls_sample());
}

} // namespace launcher
