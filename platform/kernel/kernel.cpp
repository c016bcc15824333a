/*
 * Carries a task from start to end and holds the pointer to the current kernel. run_task looks up
 * the module, has start_task create and trace the task, makes it current through TaskSwitch while
 * its entry runs, then passes the exit code to end_task. TaskSwitch reaches the task list through
 * current_kernel, so a KernelScope must be open for the running task to become current.
 */
#include "kernel/kernel.h"

#include "kernel/profile_cache.h"

#include <cstdio>
#include <cstdlib>

namespace kernel {

namespace {
Kernel* g_current = nullptr;
} // namespace

Kernel::Kernel(base::MachineConfig config)
    : m_machine(std::move(config)), m_profiles(std::make_unique<ProfileCache>()) {}

Kernel::~Kernel() = default;

Task* Kernel::start_task(std::string_view module_name, std::string_view module_file,
                         std::string_view arguments) {
    const ModuleImage* image = m_modules.find(module_name);
    if (!image)
        return nullptr;
    Task& task = m_tasks.start(*image, m_modules.handle_of(module_name), module_file, arguments);
    trace::start(task.module_file);
    return &task;
}

void Kernel::end_task(HINSTANCE instance, int exit_code) {
    Task* task = m_tasks.find(instance);
    if (!task)
        return;
    // Copied first, because ending the task destroys the Task that owns this string.
    std::string file = task->module_file;
    m_tasks.end(instance, exit_code);
    trace::end(file, exit_code);
}

std::optional<int> Kernel::run_task(std::string_view module_name, std::string_view module_file,
                                    std::string_view arguments, int show, HINSTANCE* instance) {
    const ModuleImage* image = m_modules.find(module_name);
    if (!image || !image->entry)
        return std::nullopt;
    Task* task = start_task(module_name, module_file, arguments);
    // Kept by value, so that ending the task after the entry returns does not depend on the Task
    // pointer.
    HINSTANCE handle = task->instance;
    if (instance)
        *instance = handle;
    int exit_code = 0;
    {
        // This scope closes before end_task, so the task beneath is current again when this one is
        // removed.
        TaskSwitch in_task(handle);
        exit_code = image->entry(handle, task->previous_instance, task->command_line.data(), show);
    }
    end_task(handle, exit_code);
    return exit_code;
}

Kernel* current_kernel() {
    return g_current;
}

Kernel& kernel() {
    if (!g_current) {
        std::fputs("kernel::kernel() called with no kernel installed\n", stderr);
        std::abort();
    }
    return *g_current;
}

// Scopes nest, so they must be destroyed in reverse order for the right kernel to come back.
KernelScope::KernelScope(Kernel& kernel) : m_previous(g_current) {
    g_current = &kernel;
}

KernelScope::~KernelScope() {
    g_current = m_previous;
}

void set_program_starter(ProgramStarter starter) {
    kernel().set_program_starter(std::move(starter));
}

std::span<const unsigned char> module_resources(HINSTANCE instance) {
    Kernel* k = current_kernel();
    // 0 gives nothing here; it does not stand for the current task as it does in
    // GetModuleFileName.
    if (!k || instance == 0)
        return {};
    const ModuleImage* image = nullptr;
    if (Task* task = k->tasks().find(instance))
        image = task->image;
    else
        image = k->modules().by_handle(instance);
    if (!image || !image->resources)
        return {};
    return {image->resources, image->resources_size};
}

Task* current_task() {
    Kernel* k = current_kernel();
    return k ? k->tasks().current() : nullptr;
}

} // namespace kernel
