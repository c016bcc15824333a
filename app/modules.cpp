#include "app/modules.h"

#include "kernel/kernel.h"

#include "controls_sample.h"
#include "installer.h"
#include "rc/compiled_resources.h"
#include "shell/progman.h"
#include "standins.h"

#include <array>

QUILLEX_RESOURCES(installer);

namespace launcher {

namespace {

struct LinkedModule {
    const char* name; // what the program files' stub lines name
    WINMAIN entry;
    const unsigned char* resources;
    const size_t* resources_size;
};

// One row per program. PROGMAN, INSTALL, KESTRIM, QLX, BROWSER and READERSETUP join this
// table when their branches bring them; until PROGMAN is here a session runs without it.
const std::array linked_modules{
    LinkedModule{"CONTROLS", CONTROLS_WinMain, quillex_resources_sample_controls,
                 &quillex_resources_sample_controls_size},
    LinkedModule{"INSTALL", install::INSTALL_WinMain, quillex_resources_installer,
                 &quillex_resources_installer_size},
};

} // namespace

void register_modules(kernel::Kernel& kernel) {
    for (const LinkedModule& module : linked_modules)
        kernel.modules().add(kernel::ModuleImage{module.name, module.entry, module.resources,
                                                 *module.resources_size});
    kernel.modules().add(progman::module_image());
    for (auto& image : standins::module_images())
        kernel.modules().add(image);
}

} // namespace launcher
