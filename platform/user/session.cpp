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
#include "user/scheduler.h"
#include "user/session_end.h"
#include "user/timers.h"
#include "user/tracking.h"
#include "user/window_manager.h"
#include "user/window_tree.h"

#include <utility>

namespace user {

namespace {

// A part with the scope that makes it current, so that the two come and go together.
template <typename T>
struct Installed {
    // part must stay declared before scope: members are built in this order and destroyed in
    // reverse, so scope never refers to a part that is not there.
    T part;
    Current<T> scope{part};
};

// The host's clipboard reached through a runner that takes each call to the front-end's own
// thread.
class ClipboardTie final : public FrontEnd {
  public:
    // The runner must finish the call before it returns, since the calls below capture their
    // arguments and results by reference.
    ClipboardTie(FrontEnd& front_end, std::function<void(const std::function<void()>&)> run)
        : m_front_end(front_end), m_run(std::move(run)) {}
    // Only clipboard traffic passes through the tie. The session asks its front-end about frames
    // directly, so these two have nothing to do.
    bool wants_frame() override { return false; }
    void present(const gdi::Surface&) override {}
    void clipboard_changed(const std::string& text) override {
        m_run([&] { m_front_end.clipboard_changed(text); });
    }
    std::optional<std::string> newer_host_text() override {
        std::optional<std::string> text;
        m_run([&] { text = m_front_end.newer_host_text(); });
        return text;
    }

  private:
    FrontEnd& m_front_end;
    std::function<void(const std::function<void()>&)> m_run;
};

} // namespace

// The parts are installed from top to bottom and taken down in reverse, with the scheduler last in
// and first out. Destroying this struct ends every part's time as the current one.
struct Session::Parts {
    Parts(Session& session, kernel::Baton& baton)
        : session_scope(session), scheduler{Scheduler(baton)} {}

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
    Installed<Scheduler> scheduler;
};

// By the time the body runs, the parts, the kernel and GDI are all current, which it relies on:
// registering classes and making the desktop window go through that current state and not through
// arguments.
Session::Session(kernel::Kernel& kernel, gdi::Gdi& gdi, InputSource& input, FrontEnd& front_end,
                 StandardClasses classes)
    : m_parts(std::make_unique<Parts>(*this, kernel.baton())), m_input(input),
      m_front_end(front_end),
      m_clipboard_tie(std::make_unique<ClipboardTie>(
          front_end, [this](const std::function<void()>& call) { at_front_end(call); })),
      m_kernel(kernel), m_gdi(gdi), m_kernel_scope(kernel), m_gdi_scope(gdi) {
    m_parts->clipboard.part.tie_to_host(m_clipboard_tie.get());
    m_kernel.clock().set_kind(input.time() == SessionTime::Host
                                  ? kernel::SessionClock::Kind::Host
                                  : kernel::SessionClock::Kind::Virtual);
    register_dialog_class();
    make_desktop_window();
    if (classes == StandardClasses::Register)
        controls::register_classes();
    // The starter keeps a pointer to this session while the kernel belongs to the caller, so the
    // destructor has to take it back.
    m_kernel.set_program_starter(
        [this](const kernel::ProgramStart& start) { return start_program(start); });
    m_kernel.set_yielder(yield_to_others);
}

Session::~Session() {
    // The kernel outlives the session, so it must lose its way back here before anything is torn
    // down.
    m_kernel.set_program_starter(nullptr);
    m_kernel.set_yielder(nullptr);
    // Tasks still running unwind on their threads before their windows go.
    m_parts->scheduler.part.unwind_all();
    // Windows made outside any task (tests) still get their WM_DESTROY.
    m_parts->end.part.ending = false;
    // Destructors are noexcept, so a SessionEnded that left this one would terminate the process.
    try {
        // A copy, because destroying windows changes the list being walked.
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

// Reaches the flags through the current SessionEnd, so callers need no Session at hand, but one
// must be installed. Running programs notice at their next wait.
void end_session_by_user() {
    SessionEnd& end = session_end();
    end.ending = true;
    end.by_user = true;
}

std::optional<int> Session::run_module(std::string_view module_name, std::string_view module_file,
                                       std::string_view arguments, int show) {
    // The callback moves into the task's strand, so it shares ownership of the result instead of
    // pointing into this call's frame. The slot stays empty when the callback is never called:
    // nothing started, no entry to run, or the task was unwound.
    auto exit_code = std::make_shared<std::optional<int>>();
    launch(
        module_name, module_file, arguments, show, [exit_code](int code) { *exit_code = code; },
        Until::End);
    // A module run from within another task leaves the failure in place for the home strand. The
    // exchange clears it, so it is thrown only once.
    if (m_failure && &m_kernel.baton().running() == &m_kernel.baton().home())
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    return *exit_code;
}

UINT Session::start_module(std::string_view module_name, std::string_view module_file,
                           std::string_view arguments, int show, std::function<void(int)> on_end) {
    HINSTANCE instance =
        launch(module_name, module_file, arguments, show, std::move(on_end), Until::FirstWait);
    // Handles below 32 are error codes in the WinExec convention, so they all become 0 here. The
    // session may also have ended while the task was starting.
    return instance >= 32 && !ended() ? instance : 0;
}

UINT Session::start_program(const kernel::ProgramStart& start) {
    if (!start.module)
        return 0;
    return start_module(start.module->name, start.module_file, start.arguments, start.show);
}

HINSTANCE Session::launch(std::string_view module_name, std::string_view module_file,
                          std::string_view arguments, int show, std::function<void(int)> on_end,
                          Until until) {
    if (ended())
        return 0;
    kernel::Task* task = m_kernel.start_task(module_name, module_file, arguments);
    if (!task)
        return 0;
    const HINSTANCE instance = task->instance;
    // A module without an entry point has nothing to run: its task ends at once with code 0,
    // on_end is not called, and the caller still gets the instance.
    if (!task->image || !task->image->entry) {
        m_kernel.end_task(instance, 0);
        return instance;
    }
    Scheduler& scheduler = m_parts->scheduler.part;
    kernel::Strand& caller = scheduler.running();
    kernel::Strand& strand =
        m_kernel.baton().spawn(instance, [this, instance, show, on_end = std::move(on_end)] {
            return task_life(instance, show, on_end);
        });
    task->strand = &strand;
    // Exactly one of the two pointers is the caller: the first when it waits for the task's first
    // wait, the second when it waits for the end.
    scheduler.started(strand, until == Until::FirstWait ? &caller : nullptr,
                      until == Until::End ? &caller : nullptr);
    // finished() counts in both cases, as a task that ends without ever waiting would otherwise
    // keep a FirstWait caller here for ever.
    scheduler.wait_called(strand, [&] {
        return strand.finished() || (until == Until::FirstWait && scheduler.has_waited(strand));
    });
    return instance;
}

kernel::Strand* Session::task_life(HINSTANCE instance, int show,
                                   const std::function<void(int)>& on_end) {
    int exit_code = 0;
    bool unwound = false;
    {
        // The task is current only within this block, which covers both its entry and the
        // destruction of its windows.
        kernel::TaskSwitch in_task(instance);
        kernel::Task* task = m_kernel.tasks().find(instance);
        // The entry takes a writable char pointer, so the program gets a copy of its own and the
        // task's record stays as it was.
        std::string command_line = task->command_line;
        try {
            exit_code =
                task->image->entry(instance, task->previous_instance, command_line.data(), show);
            // Reached only when the entry returns normally. It stands inside the try because a
            // window procedure may wait while its window is destroyed, and that wait can throw
            // SessionEnded.
            destroy_task_windows(instance);
        } catch (const SessionEnded&) {
            unwound = true;
        } catch (...) {
            // Nothing else may cross a task's entry; the session ends and the launcher hears.
            if (!m_failure)
                m_failure = std::current_exception();
            // Only the first failure is kept. Ending the session then makes the other tasks' waits
            // throw, so they unwind as well.
            unwound = true;
            end();
        }
    }
    // What the task held goes on both paths, before its record is ended below.
    m_parts->queues.part.drop_task(instance);
    m_parts->timers.part.drop_task(instance);
    m_parts->clipboard.part.task_ended(instance);
    if (unwound) {
        // A program cut off by the end of the session has no exit code to trace.
        m_kernel.tasks().end(instance, -1);
    } else {
        m_kernel.end_task(instance, exit_code);
        if (on_end)
            on_end(exit_code);
    }
    // This strand is finished, so it names the one that receives the baton next.
    return m_parts->scheduler.part.next_after_end(ended());
}

void Session::make_desktop_window() {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    // A class brush may be a system colour index plus one, which keeps colour 0 apart from a null
    // brush.
    wc.hbrBackground = COLOR_BACKGROUND + 1;
    wc.lpszClassName = "#32769";
    RegisterClass(&wc);
    HWND desktop = CreateWindow("#32769", "", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                                m_gdi.screen().width(), m_gdi.screen().height(), 0, 0, 0, nullptr);
    // Programs measure it (centring a dialog); it is neither composed nor found by searches.
    m_parts->windows.part.set_desktop(desktop);
    // The style bit is set directly, without going through ShowWindow.
    if (Window* w = find_window(desktop))
        w->style |= WS_VISIBLE;
}

void Session::destroy_task_windows(HINSTANCE task) {
    // Walks a copy, and looks each handle up again, because destroying one window can take others
    // on the list with it.
    std::vector<HWND> tops = m_parts->windows.part.z_order();
    for (HWND h : tops)
        if (Window* w = find_window(h); w && w->task == task)
            DestroyWindow(h);
}

// False for every caller when the front-end is not tied to a thread; it is then called directly
// from whichever strand runs.
bool Session::away_from_home() {
    kernel::Baton& baton = m_kernel.baton();
    return m_front_end.bound_to_its_thread() && &baton.running() != &baton.home();
}

void Session::at_front_end(const std::function<void()>& call) {
    if (!away_from_home()) {
        call();
        return;
    }
    m_parts->scheduler.part.call_on(m_kernel.baton().home(), [&call]() -> LRESULT {
        call();
        return 0;
    });
}

// A front-end bound to the home thread is asked there, for the task that waits: the home
// thread serves the call wherever it waits itself.
bool Session::pump_input(WaitKind wait) {
    if (!away_from_home())
        return pump_here(wait);
    // The home strand's answer is 0 for no input, 1 for input delivered and 2 for a session that
    // ended.
    constexpr LRESULT ended_meanwhile = 2;
    // Read before the call moves to the home strand, where another task may be current.
    const HINSTANCE task = current_task_instance();
    const LRESULT answer =
        m_parts->scheduler.part.call_on(m_kernel.baton().home(), [this, task, wait]() -> LRESULT {
            kernel::TaskSwitch for_task(task);
            try {
                // SessionEnded must not unwind the home strand's stack on behalf of another task,
                // so it is caught there, sent back as a number and thrown again on the waiting
                // task's own stack.
                return pump_here(wait) ? 1 : 0;
            } catch (const SessionEnded&) {
                return ended_meanwhile;
            }
        });
    if (answer == ended_meanwhile)
        throw SessionEnded{};
    return answer == 1;
}

void Session::pump_input_until(DWORD moment) {
    if (!away_from_home()) {
        pump_here_until(moment);
        return;
    }
    const HINSTANCE task = current_task_instance();
    // The same detour as in pump_input, with only two answers: 1 when the session ended, otherwise
    // 0.
    const LRESULT ended_meanwhile =
        m_parts->scheduler.part.call_on(m_kernel.baton().home(), [this, task, moment]() -> LRESULT {
            kernel::TaskSwitch for_task(task);
            try {
                pump_here_until(moment);
                return 0;
            } catch (const SessionEnded&) {
                return 1;
            }
        });
    if (ended_meanwhile)
        throw SessionEnded{};
}

bool Session::pump_here(WaitKind wait) {
    SessionEnd& end = m_parts->end.part;
    end.throw_if_ending();
    // Only an idle wait paints; a Busy poll goes straight on to the frame and the input.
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
        // Outside a Busy poll, no event means that the input source has run out. The flag goes up
        // before the throw so that the other tasks' waits end too.
        end.ending = true;
        throw SessionEnded{};
    }
    deliver(*event);
    return true;
}

void Session::pump_here_until(DWORD moment) {
    m_parts->end.part.throw_if_ending();
    paint_all();
    if (m_front_end.wants_frame())
        m_front_end.present(compose());
    kernel::SessionClock& clock = m_kernel.clock();
    // The moment is on the session's clock but the source is asked in host time, hence the
    // conversion. No event is normal here and does not end the session; an event that does come
    // leaves the clock to the code that handles it.
    if (std::optional<InputEvent> event = m_input.next_event_before(clock.host_time(moment)))
        deliver(*event);
    else
        clock.waited_until(moment);
}

void Session::deliver(const InputEvent& event) {
    // Handling the event may itself end the session, so this is checked at once and not left to
    // the next wait.
    process_input(event);
    m_parts->end.part.throw_if_ending();
}

// Answers the live screen surface, not a copy: the next composition draws over it.
const gdi::Surface& Session::compose() {
    compose_screen();
    return m_gdi.screen();
}

bool Session::screenshot(const std::string& host_path, std::string* error) {
    // Pending painting is done first, so that the picture shows the windows up to date.
    paint_all();
    return gdi::write_png(compose(), host_path, error);
}

std::string Session::text_picture() {
    return screen_text_picture();
}

} // namespace user
