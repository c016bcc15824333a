#include "app/modules.h"

#include "kernel/kernel.h"
#include "shell/progman.h"

#include "controls_sample.h"
#include "standins.h"

namespace launcher {

namespace {

kernel::ModuleImage controls_sample() {
    return kernel::ModuleImage{"CONTROLS", CONTROLS_WinMain, quillex_resources_sample_controls,
                               quillex_resources_sample_controls_size};
}

} // namespace

// The installer (INSTALL) and the utility (KESTRIM) join this list when their branches
// bring their modules; until then their program files on the CD are invalid programs.
void register_modules(kernel::Kernel& kernel) {
    kernel::ModuleTable& modules = kernel.modules();
    modules.add(progman::module_image());
    for (kernel::ModuleImage& image : standins::module_images())
        modules.add(std::move(image));
    modules.add(controls_sample());
}

} // namespace launcher
