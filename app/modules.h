// The programs linked into the launcher, registered with a session's kernel by module name.
#pragma once

#include "kernel/modules.h"

#include <functional>
#include <vector>

namespace kernel {
class Kernel;
}

namespace launcher {

// Registers every module this build has. The integrator adds each program here as its branch
// arrives: the installer, the utility, Program Manager and the stand-ins.
void register_modules(kernel::Kernel& kernel);

// The modules of the outside world, for the tests that run them alone: Program Manager
// (PROGMAN) and the stand-ins (QLX, BROWSER, READERSETUP, WRITE, NOTEPAD).
kernel::ModuleImage progman_module();
kernel::ModuleImage task_list_module(); // TASKMAN, the shell's Task List
std::vector<kernel::ModuleImage> standin_modules();

// What a session is given to register its modules (register_modules, or a test's own).
using ModuleRegistration = std::function<void(kernel::Kernel&)>;

} // namespace launcher
