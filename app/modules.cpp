#include "app/modules.h"

#include "kernel/kernel.h"

#include "controls_sample.h"

#include <array>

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
};

} // namespace

void register_modules(kernel::Kernel& kernel) {
    for (const LinkedModule& module : linked_modules)
        kernel.modules().add(kernel::ModuleImage{module.name, module.entry, module.resources,
                                                 *module.resources_size});
}

} // namespace launcher
