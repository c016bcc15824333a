// The session: owns the parts of USER's state and installs them, runs modules as tasks, and
// is the idle side of every wait (painting, frames for the front-end, input).
#include "user/session.h"

#include "gdi/png_writer.h"

#include "user/accelerator_tables.h"
#include "user/class_table.h"
#include "user/clipboard.h"
#include "user/controls/controls.h"
#include "user/dde_monitor.h"
#include "user/icon_table.h"
#include "user/input_state.h"
#include "user/menu_table.h"
#include "user/message_queues.h"
#include "user/proc_tokens.h"
#include "user/session_end.h"
#include "user/timers.h"
#include "user/tracking.h"
#include "user/window_manager.h"
#include "user/window_tree.h"

namespace user {

namespace {

// A part with the scope that makes it current, so that the two come and go together.
template <typename T>
struct Installed {
    T part;
    Current<T> scope{part};
};

} // namespace

struct Session::Parts {
    explicit Parts(Session& session) : session_scope(session) {}

    Current<Session> session_scope;
    Installed<WindowTree> windows;
    Installed<MessageQueues> queues;
    Installed<InputState> input;
    Installed<ClassTable> classes;
    Installed<MenuTable> menus;
    Installed<AcceleratorTables> accelerators;
    Installed<IconTable> icons;
    Installed<ProcTokens> procs;
    Installed<TimerTable> timers;
    Installed<DdeMonitor> dde;
    Installed<SessionEnd> end;
    Installed<Clipboard> clipboard;
    Installed<Tracking> tracking;
};

Session::Session(kernel::Kernel& kernel, gdi::Gdi& gdi, InputSource& input, FrontEnd& front_end,
                 StandardClasses classes)
    : m_parts(std::make_unique<Parts>(*this)), m_input(input), m_front_end(front_end),
      m_kernel(kernel), m_gdi(gdi), m_kernel_scope(kernel), m_gdi_scope(gdi) {
    m_parts->clipboard.part.tie_to_host(&front_end);
    m_kernel.clock().set_kind(input.time() == SessionTime::Host
                                  ? kernel::SessionClock::Kind::Host
                                  : kernel::SessionClock::Kind::Virtual);
    register_dialog_class();
    make_desktop_window();
    if (classes == StandardClasses::Register)
        controls::register_classes();
    m_kernel.set_program_starter(
        [this](const kernel::ProgramStart& start) { return start_program(start); });
}

Session::~Session() {
    m_kernel.set_program_starter(nullptr);
    // Windows made outside any task (tests) still get their WM_DESTROY.
    m_parts->end.part.ending = false;
    try {
        std::vector<HWND> tops = m_parts->windows.part.z_order();
        for (HWND h : tops)
            DestroyWindow(h);
    } catch (const SessionEnded&) {
    }
}

void Session::end() {
    m_parts->end.part.ending = true;
}

bool Session::ended() const {
    return m_parts->end.part.ending;
}

bool Session::ended_by_user() const {
    return m_parts->end.part.by_user;
}

void end_session_by_user() {
    SessionEnd& end = session_end();
    end.ending = true;
    end.by_user = true;
}

std::optional<int> Session::run_module(std::string_view module_name, std::string_view module_file,
                                       std::string_view arguments, int show) {
    return run_task(module_name, module_file, arguments, show, nullptr);
}

UINT Session::start_program(const kernel::ProgramStart& start) {
    if (!start.module)
        return 0;
    HINSTANCE instance = 0;
    run_task(start.module->name, start.module_file, start.arguments, start.show, &instance);
    return instance >= 32 ? instance : 0;
}

std::optional<int> Session::run_task(std::string_view module_name, std::string_view module_file,
                                     std::string_view arguments, int show,
                                     HINSTANCE* instance_out) {
    if (ended())
        return std::nullopt;
    kernel::Task* task = m_kernel.start_task(module_name, module_file, arguments);
    if (!task)
        return std::nullopt;
    HINSTANCE instance = task->instance;
    if (instance_out)
        *instance_out = instance;
    if (!task->image || !task->image->entry) {
        m_kernel.end_task(instance, 0);
        return std::nullopt;
    }
    HINSTANCE previous = task->previous_instance;
    WINMAIN entry = task->image->entry;
    std::string command_line = task->command_line;
    int exit_code = 0;
    bool unwound = false;
    ++m_run_depth;
    {
        kernel::TaskSwitch task_switch(instance);
        try {
            exit_code = entry(instance, previous, command_line.data(), show);
            destroy_task_windows(instance);
        } catch (const SessionEnded&) {
            unwound = true;
        }
    }
    --m_run_depth;
    m_parts->queues.part.drop_task(instance);
    m_parts->timers.part.drop_task(instance);
    m_parts->clipboard.part.task_ended(instance);
    if (unwound) {
        // A program cut off by the end of the session has no exit code to trace.
        m_kernel.tasks().end(instance, -1);
        if (m_run_depth > 0)
            throw SessionEnded{};
        return std::nullopt;
    }
    m_kernel.end_task(instance, exit_code);
    return exit_code;
}

void Session::make_desktop_window() {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = COLOR_BACKGROUND + 1;
    wc.lpszClassName = "#32769";
    RegisterClass(&wc);
    HWND desktop = CreateWindow("#32769", "", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                                m_gdi.screen().width(), m_gdi.screen().height(), 0, 0, 0, nullptr);
    // Programs measure it (centring a dialog); it is neither composed nor found by searches.
    m_parts->windows.part.set_desktop(desktop);
    if (Window* w = find_window(desktop))
        w->style |= WS_VISIBLE;
}

void Session::destroy_task_windows(HINSTANCE task) {
    std::vector<HWND> tops = m_parts->windows.part.z_order();
    for (HWND h : tops)
        if (Window* w = find_window(h); w && w->task == task)
            DestroyWindow(h);
}

bool Session::pump_input(WaitKind wait) {
    SessionEnd& end = m_parts->end.part;
    end.throw_if_ending();
    if (wait == WaitKind::Idle)
        paint_all();
    if (m_front_end.wants_frame())
        m_front_end.present(compose());
    std::optional<InputEvent> event = m_input.next_event(wait);
    if (!event) {
        if (wait == WaitKind::Busy) {
            kernel::SessionClock& clock = m_kernel.clock();
            clock.waited_until(clock.now() + 1);
            return false;
        }
        end.ending = true;
        throw SessionEnded{};
    }
    deliver(*event);
    return true;
}

void Session::pump_input_until(DWORD moment) {
    m_parts->end.part.throw_if_ending();
    paint_all();
    if (m_front_end.wants_frame())
        m_front_end.present(compose());
    kernel::SessionClock& clock = m_kernel.clock();
    if (std::optional<InputEvent> event = m_input.next_event_before(clock.host_time(moment)))
        deliver(*event);
    else
        clock.waited_until(moment);
}

void Session::deliver(const InputEvent& event) {
    process_input(event);
    m_parts->end.part.throw_if_ending();
}

const gdi::Surface& Session::compose() {
    compose_screen();
    return m_gdi.screen();
}

bool Session::screenshot(const std::string& host_path, std::string* error) {
    paint_all();
    return gdi::write_png(compose(), host_path, error);
}

std::string Session::text_picture() {
    return screen_text_picture();
}

} // namespace user
