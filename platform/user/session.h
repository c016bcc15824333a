// One Windows session: the window system's state, the tasks' message loops and their threads,
// the program starter, and the link to the input source and the front-end. The launcher
// and the tests make one, run modules in it and look at its screen.
#pragma once

#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "user/front_end.h"
#include "user/input_source.h"
#include "user/inspection.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace user {

enum class StandardClasses { Register, Skip };

class Session {
  public:
    // Installs itself (and the kernel and GDI given) as current for its lifetime, installs
    // the kernel's program starter and registers the dialog class and, unless skipped, the
    // standard control classes. The kernel's clock follows the input source's time.
    Session(kernel::Kernel& kernel, gdi::Gdi& gdi, InputSource& input, FrontEnd& front_end,
            StandardClasses classes = StandardClasses::Register);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs a registered module as a new task to its end, on a thread of its own beside the
    // tasks already running: its exit code, or nothing when the module is unknown or the
    // session ended while it ran. A program cut off by the end of the session leaves its
    // windows up, so that the text picture shows where it stopped. The session ends when the
    // input source answers nothing at an idle point or gives EndSession.
    std::optional<int> run_module(std::string_view module_name, std::string_view module_file,
                                  std::string_view arguments = {}, int show = 1);
    // Starts a registered module as a new task beside the running ones, as WinExec does:
    // answers once the task first waits for input (or has ended), with its instance handle
    // (>= 32), or 0 when the module is unknown or the session ended meanwhile. on_end hears
    // the task's exit code when it ends (not when the session ends first).
    UINT start_module(std::string_view module_name, std::string_view module_file,
                      std::string_view arguments = {}, int show = 1,
                      std::function<void(int)> on_end = {});
    // What WinExec hands over: start_module for the program file's module.
    UINT start_program(const kernel::ProgramStart& start);

    // After this every wait unwinds the running programs.
    void end();
    bool ended() const;
    // The user chose to end the session while programs ran (closing Program Manager).
    bool ended_by_user() const;

    // The screen as it is now (windows in z-order, the caret and the cursor on top).
    const gdi::Surface& compose();
    bool screenshot(const std::string& host_path, std::string* error = nullptr);
    // A text picture of the screen, for a script's failure report.
    std::string text_picture();

    InputSource& input() { return m_input; }
    FrontEnd& front_end() { return m_front_end; }

    // The session's side of a wait: paints, shows a frame, asks for input and routes it.
    // Answers false when a Busy wait found no input; that poll lets one millisecond pass on a
    // virtual clock, so that a program that watches the clock in a PeekMessage loop still
    // sees its time run out.
    bool pump_input(WaitKind wait);
    // The same for a wait that ends at a moment of the session's clock: when no input came
    // before it, the clock stands there afterwards.
    void pump_input_until(DWORD moment);

  private:
    enum class Until { FirstWait, End };
    // A task started on a thread of its own; the caller waits until the task first waits
    // (or ends), or until its end. 0 when nothing was started.
    HINSTANCE launch(std::string_view module_name, std::string_view module_file,
                     std::string_view arguments, int show, std::function<void(int)> on_end,
                     Until until);
    // The whole life of a task on its thread; answers who gets the baton after it.
    kernel::Strand* task_life(HINSTANCE instance, int show, const std::function<void(int)>& on_end);
    // The session's side of a wait on the thread that runs now.
    bool pump_here(WaitKind wait);
    void pump_here_until(DWORD moment);
    // Whether the front-end must be reached from the home thread and the caller is not it.
    bool away_from_home();
    // Runs a call to the front-end on the thread where it may be reached.
    void at_front_end(const std::function<void()>& call);
    void destroy_task_windows(HINSTANCE task);
    void make_desktop_window();
    void deliver(const InputEvent& event);

    struct Parts;
    std::unique_ptr<Parts> m_parts;
    InputSource& m_input;
    FrontEnd& m_front_end;
    // The clipboard's way to the front-end, from whichever task's thread asks.
    std::unique_ptr<FrontEnd> m_clipboard_tie;
    kernel::Kernel& m_kernel;
    gdi::Gdi& m_gdi;
    kernel::KernelScope m_kernel_scope;
    gdi::GdiScope m_gdi_scope;
    // What escaped a task's entry other than the end of the session: rethrown on the home
    // thread once every task has unwound.
    std::exception_ptr m_failure;
};

} // namespace user
