// Modules (programs linked into the launcher) and tasks (running instances of them).
#pragma once

#include "win16/types.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kernel {

class Strand;

// A program linked into the launcher, registered by its module name ("INSTALL").
struct ModuleImage {
    std::string name;
    WINMAIN entry = nullptr;
    const unsigned char* resources = nullptr;
    size_t resources_size = 0;
};

class ModuleTable {
  public:
    // Registers a module under its name in upper case, replacing one of the same name.
    // Each name keeps one module handle for the whole session.
    void add(ModuleImage image);
    // By name, without regard to case; null when none is registered.
    const ModuleImage* find(std::string_view name) const;
    // The module handle of a registered name, 0 when unknown.
    HMODULE handle_of(std::string_view name) const;
    const ModuleImage* by_handle(HMODULE module) const;

  private:
    struct Entry {
        HMODULE handle;
        std::unique_ptr<ModuleImage> image; // stable address for tasks and ProgramStart
    };
    std::vector<Entry> m_entries;
};

// A running module.
struct Task {
    HTASK handle = 0;
    HINSTANCE instance = 0;
    HINSTANCE previous_instance = 0; // an instance of the same module already running, or 0
    HMODULE module = 0;
    const ModuleImage* image = nullptr;
    std::string module_file;  // full DOS path in upper case, D:\INSTALL.EXE
    std::string command_line; // the arguments, writable as WinMain's LPSTR
    std::optional<int> exit_code;
    // The thread it runs on, beside the others' (baton.h); null for a task that a caller runs
    // on its own thread, as the kernel's run_task and the tests do.
    Strand* strand = nullptr;
};

class TaskList {
  public:
    // Creates the task of a module start; the module file name is kept in upper case. The
    // new task does not become the current one.
    Task& start(const ModuleImage& image, HMODULE module, std::string_view module_file,
                std::string_view command_line = {});
    // Removes the task; its handles become unknown. If it was the current task, no task is
    // current until a TaskSwitch scope restores the one beneath it.
    void end(HINSTANCE instance, int exit_code);

    Task* find(HINSTANCE instance);     // by instance handle
    Task* find_task(HTASK task);        // by task handle
    Task* latest_of(HMODULE module);    // most recently started running instance
    int count_of(HMODULE module) const; // running instances of a module
    const std::vector<std::unique_ptr<Task>>& all() const { return m_tasks; }

    Task* current() { return find(m_current); }
    HINSTANCE current_instance() const { return m_current; }
    // Makes a task current (0: none); returns the previous current instance.
    HINSTANCE set_current(HINSTANCE instance);

  private:
    std::vector<std::unique_ptr<Task>> m_tasks;
    HINSTANCE m_current = 0;
    uint16_t m_next_serial = 0;
};

// The task handle of a task's instance handle (whether it still runs or not).
HTASK task_handle(HINSTANCE instance);

// Makes a task current for a scope (a task's entry, a SendMessage across tasks).
class TaskSwitch {
  public:
    explicit TaskSwitch(HINSTANCE instance);
    ~TaskSwitch();
    TaskSwitch(const TaskSwitch&) = delete;
    TaskSwitch& operator=(const TaskSwitch&) = delete;

  private:
    HINSTANCE m_previous;
};

} // namespace kernel
