// The kernel layer's state: the machine, the modules linked into the launcher, the running
// tasks, the atom table, global memory, the session's clock, the program starter and the trace.
#pragma once

#include "base/machine_config.h"
#include "kernel/atom_table.h"
#include "kernel/baton.h"
#include "kernel/global_heap.h"
#include "kernel/modules.h"
#include "kernel/session_clock.h"
#include "kernel/trace.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kernel {

// What WinExec hands to the session once the program file has been read: the session runs
// the task (it needs the window system's loop) and answers WinExec's result, the new
// instance handle (32 or more) or an error code below 32.
struct ProgramStart {
    const ModuleImage* module = nullptr;
    std::string module_file; // full DOS path, upper case: D:\INSTALL.EXE
    std::string arguments;   // the command line after the program's name
    int show = 1;
};
using ProgramStarter = std::function<UINT(const ProgramStart&)>;
// What Yield does: the session lets the other tasks that have something to do run first.
using Yielder = std::function<void()>;

class ProfileCache;

class Kernel {
  public:
    explicit Kernel(base::MachineConfig config = {});
    ~Kernel();
    Kernel(const Kernel&) = delete;
    Kernel& operator=(const Kernel&) = delete;

    const base::MachineConfig& machine() const { return m_machine; }

    ModuleTable& modules() { return m_modules; }
    const ModuleTable& modules() const { return m_modules; }
    TaskList& tasks() { return m_tasks; }
    const TaskList& tasks() const { return m_tasks; }
    // The threads of the tasks, one running at a time; the thread that made the kernel is home.
    Baton& baton() { return m_baton; }

    // A module start: the task of a registered module (null when the name is unknown),
    // traced as a start line. The session makes it current while its entry runs.
    Task* start_task(std::string_view module_name, std::string_view module_file,
                     std::string_view arguments = {});
    // The task's end with the entry's exit code, traced as an end line.
    void end_task(HINSTANCE instance, int exit_code);
    // The whole life of a task on the calling thread: start, the entry run with the task
    // current, end. The entry's exit code, nothing when the module is unknown or has no entry.
    // *instance (may be null) gets the task's instance handle before the entry runs.
    std::optional<int> run_task(std::string_view module_name, std::string_view module_file,
                                std::string_view arguments, int show,
                                HINSTANCE* instance = nullptr);
    AtomTable& atoms() { return m_atoms; }
    SessionClock& clock() { return m_clock; }
    const SessionClock& clock() const { return m_clock; }
    GlobalHeap& global_heap() { return m_global_heap; }
    // The profile files read last, parsed (profile_cache.h).
    ProfileCache& profiles() { return *m_profiles; }

    void set_program_starter(ProgramStarter starter) { m_starter = std::move(starter); }
    const ProgramStarter& program_starter() const { return m_starter; }
    void set_yielder(Yielder yielder) { m_yielder = std::move(yielder); }
    const Yielder& yielder() const { return m_yielder; }

    // No sink (the default) means nothing is traced.
    void set_trace(std::unique_ptr<TraceSink> sink) { m_trace = std::move(sink); }
    TraceSink* trace() { return m_trace.get(); }

  private:
    base::MachineConfig m_machine;
    ModuleTable m_modules;
    TaskList m_tasks;
    Baton m_baton{m_tasks};
    AtomTable m_atoms;
    GlobalHeap m_global_heap;
    SessionClock m_clock;
    std::unique_ptr<ProfileCache> m_profiles;
    ProgramStarter m_starter;
    Yielder m_yielder;
    std::unique_ptr<TraceSink> m_trace;
};

// The current kernel. kernel() may only be called while one is installed; the
// program-facing functions check current_kernel() and fail quietly without one.
Kernel* current_kernel();
Kernel& kernel();

// Installs a kernel as the current one for its lifetime, restoring the previous one after.
class KernelScope {
  public:
    explicit KernelScope(Kernel& kernel);
    ~KernelScope();
    KernelScope(const KernelScope&) = delete;
    KernelScope& operator=(const KernelScope&) = delete;

  private:
    Kernel* m_previous;
};

// Short ways to the current kernel's pieces, for the other layers.
void set_program_starter(ProgramStarter starter);
// The compiled resources of the module of an instance or module handle; empty when the
// handle is unknown or the module has none.
std::span<const unsigned char> module_resources(HINSTANCE instance);
// The running task of the calling program, or null outside any task.
Task* current_task();

} // namespace kernel
