#include "app/session_run.h"

#include "display/open_front_end.h"

#include "app/close_through_shell.h"
#include "app/commands.h"
#include "app/interruptible_input.h"
#include "app/machine_folder.h"
#include "app/script/runner.h"
#include "app/script/script_parser.h"
#include "app/signal_watch.h"
#include "dos/file_system.h"
#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "kernel/program_file.h"
#include "user/session.h"

#include <win16/win16.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

namespace launcher {

namespace {

constexpr std::string_view progman_module = "PROGMAN";
constexpr std::string_view progman_file = "C:\\WINDOWS\\PROGMAN.EXE";

// The input of a session that nobody plays: a headless screen has no user, so the first time
// the program waits for input the session ends, and the picture of that moment says where.
class NoUser final : public user::InputSource {
  public:
    void attach(user::Session* session) { m_session = session; }
    void program_ended() { m_program_ended = true; }

    std::optional<user::InputEvent> next_event(user::WaitKind wait) override {
        if (wait == user::WaitKind::Idle && !m_program_ended && m_picture.empty() && m_session)
            m_picture = m_session->text_picture();
        return std::nullopt;
    }
    const std::string& picture() const { return m_picture; }

  private:
    user::Session* m_session = nullptr;
    bool m_program_ended = false;
    std::string m_picture;
};

// With Program Manager as the session's first task, the program starts from within its loop
// the first time it waits, as if the user had started it from there, and runs beside it; the
// input after that is the script's or nobody's.
class AfterShell final : public user::InputSource {
  public:
    AfterShell(user::InputSource& inner, std::function<void()> start)
        : m_inner(inner), m_start(std::move(start)) {}

    std::optional<user::InputEvent> next_event(user::WaitKind wait) override {
        if (m_start && wait == user::WaitKind::Idle) {
            std::function<void()> start = std::move(m_start);
            m_start = nullptr;
            start();
            // The shell and the program may have work queued meanwhile: a mouse move that
            // changes nothing lets them do it before the script looks at the screen.
            POINT mouse{};
            GetCursorPos(&mouse);
            return user::mouse_event(user::InputKind::MouseMove, mouse);
        }
        if (m_start)
            return std::nullopt; // the shell is busy setting up; nothing is played yet
        return m_inner.next_event(wait);
    }
    std::optional<user::InputEvent>
    next_event_before(std::chrono::steady_clock::time_point deadline) override {
        if (m_start)
            return std::nullopt;
        return m_inner.next_event_before(deadline);
    }
    user::SessionTime time() const override { return m_inner.time(); }

  private:
    user::InputSource& m_inner;
    std::function<void()> m_start;
};

std::string_view exec_reason(UINT error) {
    switch (error) {
    case kernel::exec_file_not_found:
        return "file not found";
    case kernel::exec_path_not_found:
        return "path not found";
    case kernel::exec_invalid_program:
        return "not a program file of a linked-in program";
    default:
        return "out of memory";
    }
}

// What to do when the display cannot be had, after the reason.
const char* display_advice(const RunOptions& options) {
    if (options.display == Display::Window)
        return "; --display browser shows the session in a browser instead";
    if (options.port)
        return "; give another --port, or leave it out for any free one";
    return "";
}

const char* display_name(Display display) {
    switch (display) {
    case Display::Window:
        return "window";
    case Display::Browser:
        return "browser";
    case Display::Auto:
        return "auto";
    case Display::Headless:
        break;
    }
    return "headless";
}

// Why the session is over, for the steps of a script that it left.
std::string why_it_ended(const std::string& program, bool with_shell, bool program_is_shell,
                         const std::optional<int>& exit_code, const user::Session& session) {
    const std::string ended =
        exit_code ? program + " ended with exit code " + std::to_string(*exit_code) : "";
    if (session.ended_by_user()) {
        const std::string why = "Program Manager ended the Windows session";
        if (program_is_shell)
            return why;
        return why + (exit_code ? " after " + ended : " while " + program + " ran");
    }
    if (exit_code)
        return with_shell ? "Program Manager was closed after " + ended : ended;
    return "the session was closed while " + program + " ran";
}

// The machine of the session, made on first use, with its lock held; nothing when it cannot be
// had (the reason is on err).
std::optional<SessionLock> open_machine(const RunOptions& options, std::FILE* out, std::FILE* err) {
    MachineResult machine = ensure_machine(options.machine, Locking::Session);
    if (!machine.lock) {
        std::fprintf(err, "quillex: %s\n", machine.error.c_str());
        return std::nullopt;
    }
    if (machine.status == MachineStatus::Created)
        // Standard output may be the trace, which holds platform events only.
        std::fprintf(options.trace == "-" ? err : out, "made a fresh machine in %s\n",
                     options.machine.c_str());
    return std::move(machine.lock);
}

// The session itself, from the machine folder to the exit status, playing parsed when given.
// held is the machine's lock when the caller has made the machine and taken it.
int play_session(const RunOptions& options, const ModuleRegistration& registration, std::FILE* out,
                 std::FILE* err, std::optional<script::ParsedScript> parsed,
                 const std::string& script_name, std::function<void(const script::Step&)> on_step,
                 std::optional<SessionLock> held) {
    // First, so that the threads started from here on leave the signals to it.
    SignalWatch watch;
    // Taken before anything on the machine is read or written, and kept to the end.
    const std::optional<SessionLock> lock =
        held ? std::move(held) : open_machine(options, out, err);
    if (!lock)
        return exit_cannot_run;

    std::string error;
    std::error_code ec;
    const std::string root = std::filesystem::absolute(options.machine, ec).string();
    std::optional<base::MachineConfig> config = base::load_machine_config(root, &error);
    if (!config) {
        std::fprintf(err, "quillex: the machine in %s: %s; correct its machine.ini\n",
                     options.machine.c_str(), error.c_str());
        return exit_cannot_run;
    }

    dos::FileSystem file_system(*config);
    dos::ScopedFileSystem file_system_scope(file_system);
    // A drive whose image cannot be used fails every call as DOS does; the user hears why here.
    for (const std::string& notice : file_system.drive_notices())
        std::fprintf(err, "quillex: %s\n", notice.c_str());
    kernel::Kernel kernel(*config);
    if (!options.trace.empty()) {
        auto sink = kernel::TraceSink::open(options.trace, &error);
        if (!sink) {
            std::fprintf(err,
                         "quillex: cannot write the trace to %s: %s; --trace takes a file that "
                         "can be written in a folder that exists, or - for standard output\n",
                         options.trace.c_str(), error.c_str());
            return exit_cannot_run;
        }
        kernel.set_trace(std::move(sink));
    }
    registration(kernel);
    std::unique_ptr<gdi::Gdi> gdi;
    try {
        gdi = std::make_unique<gdi::Gdi>(*config);
    } catch (const std::runtime_error& failure) {
        std::fprintf(err, "quillex: cannot set up the screen: %s\n", failure.what());
        return exit_cannot_run;
    }

    // A window or a browser page shows the session and, without a script, is its user.
    std::unique_ptr<display::SessionDisplay> shown;
    if (options.display != Display::Headless) {
        const display::Mode mode = options.display == Display::Window    ? display::Mode::Window
                                   : options.display == Display::Browser ? display::Mode::Browser
                                                                         : display::Mode::Auto;
        shown = display::open_front_end(mode, gdi->screen().width(), gdi->screen().height(),
                                        {options.port, options.scale}, &error, err);
        if (!shown) {
            std::fprintf(err, "quillex: cannot show the session (--display %s): %s%s\n",
                         display_name(options.display), error.c_str(), display_advice(options));
            return exit_cannot_run;
        }
    }
    // A signal wakes the display's wait; the session then sees it in its input.
    display::SessionDisplay* const waits = shown.get();
    const SignalWatch::Hook wake = watch.when_closed([waits] {
        if (waits)
            waits->end_from_outside();
    });

    kernel::ProgramLookup program;
    {
        kernel::KernelScope lookup_scope(kernel);
        program = kernel::read_program_file(options.program);
    }
    if (program.error != 0) {
        std::fprintf(err, "quillex: cannot start %s: %.*s (error %u)\n", options.program.c_str(),
                     static_cast<int>(exec_reason(program.error).size()),
                     exec_reason(program.error).data(), program.error);
        return exit_cannot_run;
    }

    // Program Manager started by name is the program itself, not a shell beneath it.
    const bool with_shell = options.progman && program.module_name != progman_module &&
                            kernel.modules().find(progman_module) != nullptr;
    std::unique_ptr<script::ScriptRunner> runner;
    NoUser no_user;
    std::optional<CloseThroughShell> person;
    if (shown)
        person.emplace(*shown);
    if (parsed)
        runner = std::make_unique<script::ScriptRunner>(
            std::move(parsed->steps),
            script::RunnerSettings{options.screenshots, std::move(on_step)});
    user::InputSource& played = runner   ? static_cast<user::InputSource&>(*runner)
                                : person ? static_cast<user::InputSource&>(*person)
                                         : no_user;

    std::optional<int> exit_code;
    bool started = false;
    user::Session* session_ptr = nullptr;
    auto program_ended = [&](int code) {
        exit_code = code;
        if (runner)
            runner->program_ended(code);
        no_user.program_ended();
    };
    // Beside the shell the program runs as any program started from it would.
    auto start_program = [&] {
        started = true;
        session_ptr->start_module(program.module_name, program.module_file, {}, 1, program_ended);
    };
    AfterShell after_shell(played, start_program);
    user::HeadlessFrontEnd headless;
    user::FrontEnd& front_end = shown ? static_cast<user::FrontEnd&>(*shown) : headless;
    InterruptibleInput input(with_shell ? after_shell : played, watch);
    user::Session session(kernel, *gdi, input, front_end);
    session_ptr = &session;
    if (runner)
        runner->attach(&session);
    no_user.attach(&session);

    if (with_shell) {
        session.run_module(progman_module, progman_file);
    } else {
        started = true;
        if (std::optional<int> code = session.run_module(program.module_name, program.module_file))
            program_ended(*code);
    }

    // The last picture a page or window keeps is the final screen; a page still open is told
    // how the session ended, with the status quillex ends with.
    if (shown)
        shown->present(session.compose());
    const auto told = [&](int status) {
        if (shown)
            shown->mark_ended(status, runner && runner->failure()
                                          ? "the script failed: " + runner->failure()->reason
                                          : why_it_ended(options.program, with_shell,
                                                         program.module_name == progman_module,
                                                         exit_code, session));
        return status;
    };
    if (watch.closed() && !exit_code && !(runner && runner->failure())) {
        std::fprintf(err, "quillex: the session was closed from outside by %s before %s ended\n",
                     signal_name(watch.signal()), options.program.c_str());
        return told(exit_closed);
    }
    if (!started) {
        std::fprintf(err, "quillex: Program Manager ended before %s could start\n",
                     options.program.c_str());
        return told(exit_failure);
    }
    // A close from outside after the program ended leaves the script's steps unplayed, not
    // failed: the status is the program's.
    if (runner && !runner->failure() && !watch.closed())
        runner->session_ended(why_it_ended(options.program, with_shell,
                                           program.module_name == progman_module, exit_code,
                                           session));
    if (runner && runner->failure()) {
        const script::ScriptFailure& failure = *runner->failure();
        std::fprintf(err, "quillex: %s\n", failure.to_string(script_name).c_str());
        if (!failure.picture.empty())
            std::fprintf(err, "The screen at that moment:\n%s", failure.picture.c_str());
        return told(exit_script_failed);
    }
    if (exit_code)
        return told(*exit_code);
    if (session.ended_by_user())
        return told(exit_ok); // the user ended Windows, as asked, with the program still running
    if (shown && !runner) {
        // The desktop asked every program to quit (a log-out) while it ran.
        std::fprintf(err, "quillex: the session was closed from outside before %s ended\n",
                     options.program.c_str());
        return told(exit_closed);
    }
    std::fprintf(err,
                 "quillex: %s waits for input, and the headless display has no user to give it; "
                 "the session was ended (--script FILE plays one)\n",
                 options.program.c_str());
    if (!no_user.picture().empty())
        std::fprintf(err, "The screen at that moment:\n%s", no_user.picture().c_str());
    return told(exit_failure);
}

} // namespace

int run_session(const RunOptions& options, const ModuleRegistration& registration, std::FILE* out,
                std::FILE* err) {
    std::optional<script::ParsedScript> parsed;
    if (!options.script.empty()) {
        parsed = script::load_script(options.script);
        for (const auto& error : parsed->errors)
            std::fprintf(err, "%s\n", error.to_string().c_str());
        if (!parsed->ok())
            return exit_usage;
    }
    return play_session(options, registration, out, err, std::move(parsed), options.script, {},
                        std::nullopt);
}

int run_session(const RunOptions& options, const ModuleRegistration& registration, std::FILE* out,
                std::FILE* err, BuiltInScript built_in, SessionLock held) {
    script::ParsedScript parsed;
    parsed.steps = std::move(built_in.steps);
    return play_session(options, registration, out, err, std::move(parsed), built_in.name,
                        std::move(built_in.on_step), std::move(held));
}

} // namespace launcher
