// The program-facing module calls: module file name, module handle and usage.
#include "win16/kernel.h"

#include "kernel/ansi_text.h"
#include "kernel/kernel.h"

#include <cstring>
#include <string>

namespace {

// The task or module an instance or module handle stands for; 0 stands for the current task.
const kernel::Task* task_for(kernel::Kernel& k, HINSTANCE instance) {
    if (instance == 0)
        return k.tasks().current();
    return k.tasks().find(instance);
}

HMODULE module_for(kernel::Kernel& k, HINSTANCE instance) {
    if (const kernel::Task* task = task_for(k, instance))
        return task->module;
    return k.modules().by_handle(instance) ? instance : 0;
}

} // namespace

int GetModuleFileName(HINSTANCE instance, LPSTR buffer, int size) {
    kernel::Kernel* k = kernel::current_kernel();
    if (!k || !buffer || size <= 0)
        return 0;
    const kernel::Task* task = task_for(*k, instance);
    if (!task) {
        // A module handle names the file of its most recent running instance.
        if (k->modules().by_handle(instance))
            task = k->tasks().latest_of(instance);
    }
    if (!task)
        return 0;
    const std::string& path = task->module_file;
    size_t length =
        path.size() < static_cast<size_t>(size - 1) ? path.size() : static_cast<size_t>(size - 1);
    std::memcpy(buffer, path.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

HMODULE GetModuleHandle(LPCSTR module_name) {
    kernel::Kernel* k = kernel::current_kernel();
    if (!k || !module_name)
        return 0;
    // The module name is the file's base name: a path and ".EXE" are looked through.
    std::string_view name(module_name);
    if (auto slash = name.find_last_of("\\/:"); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    if (name.size() > 4 && kernel::ansi_equal_nocase(name.substr(name.size() - 4), ".EXE"))
        name.remove_suffix(4);
    HMODULE module = k->modules().handle_of(name);
    return module && k->tasks().count_of(module) > 0 ? module : 0;
}

int GetModuleUsage(HINSTANCE instance) {
    kernel::Kernel* k = kernel::current_kernel();
    if (!k)
        return 0;
    HMODULE module = module_for(*k, instance);
    return module ? k->tasks().count_of(module) : 0;
}
