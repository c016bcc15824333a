/*
 * Keeps the registered modules and the running tasks, and gives out the handles that name them. A
 * start takes the next free instance handle, derives the task handle from it and appends the Task
 * to a list ordered by start, which latest_of relies on. The current task is stored as an instance
 * handle, not a pointer, and looked up at each use; TaskSwitch sets it for a scope and puts the
 * previous one back.
 */
#include "kernel/modules.h"

#include "kernel/ansi_text.h"
#include "kernel/kernel.h"

#include <algorithm>

namespace kernel {

namespace {

// Module handles and instance handles live in separate ranges, so that the calls that
// take either (GetModuleFileName) can tell them apart. Task handles are instance handles
// with the top bit set.
constexpr HMODULE first_module_handle = 0x0100;
constexpr HINSTANCE first_instance_handle = 0x1000;
constexpr uint16_t instance_slots = 0x0700; // instance handles 0x1000 to 0x7FF0, step 0x10
constexpr HTASK task_bit = 0x8000;

} // namespace

void ModuleTable::add(ModuleImage image) {
    image.name = ansi_upper(image.name);
    for (auto& entry : m_entries) {
        if (entry.image->name == image.name) {
            *entry.image = std::move(image);
            return;
        }
    }
    // Entries are not removed, so the position gives a unique handle: the first module gets
    // 0x0100, the third 0x0120.
    auto handle = static_cast<HMODULE>(first_module_handle + 0x10 * m_entries.size());
    m_entries.push_back({handle, std::make_unique<ModuleImage>(std::move(image))});
}

const ModuleImage* ModuleTable::find(std::string_view name) const {
    for (const auto& entry : m_entries)
        if (ansi_equal_nocase(entry.image->name, name))
            return entry.image.get();
    return nullptr;
}

HMODULE ModuleTable::handle_of(std::string_view name) const {
    for (const auto& entry : m_entries)
        if (ansi_equal_nocase(entry.image->name, name))
            return entry.handle;
    return 0;
}

const ModuleImage* ModuleTable::by_handle(HMODULE module) const {
    for (const auto& entry : m_entries)
        if (entry.handle == module)
            return entry.image.get();
    return nullptr;
}

Task& TaskList::start(const ModuleImage& image, HMODULE module, std::string_view module_file,
                      std::string_view command_line) {
    auto task = std::make_unique<Task>();
    // Handles are not reused at once, so that a stale handle of an ended task stays unknown.
    do {
        // Serial 0 gives 0x1000 and serial 1 gives 0x1010; serial 1792 (0x0700) comes round to
        // 0x1000 again, and the loop passes over it if that task is still running.
        task->instance =
            static_cast<HINSTANCE>(first_instance_handle + 0x10 * (m_next_serial % instance_slots));
        ++m_next_serial;
    } while (find(task->instance));
    task->handle = task_handle(task->instance);
    // Looked up before the new task joins the list, or it would find itself as its own previous
    // instance.
    Task* previous = latest_of(module);
    task->previous_instance = previous ? previous->instance : 0;
    task->module = module;
    task->image = &image;
    task->module_file = ansi_upper(module_file);
    task->command_line = std::string(command_line);
    m_tasks.push_back(std::move(task));
    return *m_tasks.back();
}

void TaskList::end(HINSTANCE instance, int exit_code) {
    auto it = std::find_if(m_tasks.begin(), m_tasks.end(),
                           [&](const auto& task) { return task->instance == instance; });
    if (it == m_tasks.end())
        return;
    (*it)->exit_code = exit_code;
    // Destroys the Task, so pointers to it are invalid from here on.
    m_tasks.erase(it);
    if (m_current == instance)
        m_current = 0;
}

Task* TaskList::find(HINSTANCE instance) {
    if (instance == 0)
        return nullptr;
    for (auto& task : m_tasks)
        if (task->instance == instance)
            return task.get();
    return nullptr;
}

Task* TaskList::find_task(HTASK handle) {
    if (handle == 0)
        return nullptr;
    for (auto& task : m_tasks)
        if (task->handle == handle)
            return task.get();
    return nullptr;
}

Task* TaskList::latest_of(HMODULE module) {
    // Tasks are appended at the end, so the first match from the back is the newest.
    for (auto it = m_tasks.rbegin(); it != m_tasks.rend(); ++it)
        if ((*it)->module == module)
            return it->get();
    return nullptr;
}

int TaskList::count_of(HMODULE module) const {
    return static_cast<int>(std::count_if(
        m_tasks.begin(), m_tasks.end(), [&](const auto& task) { return task->module == module; }));
}

HINSTANCE TaskList::set_current(HINSTANCE instance) {
    HINSTANCE previous = m_current;
    m_current = instance;
    return previous;
}

HTASK task_handle(HINSTANCE instance) {
    // Instance handles stay below 0x8000, so the bit is free: 0x1010 becomes 0x9010.
    return static_cast<HTASK>(instance | task_bit);
}

TaskSwitch::TaskSwitch(HINSTANCE instance) {
    Kernel* k = current_kernel();
    m_previous = k ? k->tasks().set_current(instance) : 0;
}

TaskSwitch::~TaskSwitch() {
    // If the previous task has ended meanwhile, its handle is restored all the same and current()
    // finds null.
    if (Kernel* k = current_kernel())
        k->tasks().set_current(m_previous);
}

} // namespace kernel
