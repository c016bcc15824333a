// One Windows session on one thread: the window system's state, the tasks' message loops,
// the program starter, and the link to the input source and the front-end. The launcher
// and the tests make one, run modules in it and look at its screen.
#pragma once

#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "user/front_end.h"
#include "user/input_source.h"
#include "user/inspection.h"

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

    // Runs a registered module as a new task to its end: its exit code, or nothing when the
    // module is unknown or the session ended while it ran. A program cut off by the end of
    // the session leaves its windows up, so that the text picture shows where it stopped.
    // The session ends when the input source answers nothing at an idle point or gives
    // EndSession.
    std::optional<int> run_module(std::string_view module_name, std::string_view module_file,
                                  std::string_view arguments = {}, int show = 1);
    // What WinExec hands over: runs the program nested in the current loop; answers its
    // instance handle (>= 32), or 0 when the session ended meanwhile.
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
    std::optional<int> run_task(std::string_view module_name, std::string_view module_file,
                                std::string_view arguments, int show, HINSTANCE* instance_out);
    void destroy_task_windows(HINSTANCE task);
    void make_desktop_window();
    void deliver(const InputEvent& event);

    struct Parts;
    std::unique_ptr<Parts> m_parts;
    InputSource& m_input;
    FrontEnd& m_front_end;
    kernel::Kernel& m_kernel;
    gdi::Gdi& m_gdi;
    kernel::KernelScope m_kernel_scope;
    gdi::GdiScope m_gdi_scope;
    int m_run_depth = 0;
};

} // namespace user
