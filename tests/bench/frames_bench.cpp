// How often a front-end is handed a frame while the installer copies a large file: every
// frame goes through a counting front-end that passes it on to the real one, so the pacing
// measured is the real front-end's own. The window front-end runs on SDL's dummy video driver;
// the browser front-end serves on 127.0.0.1 with no page attached, so what is counted is what
// the session hands it to serve.
#include "app/machine_folder.h"
#include "app/modules.h"
#include "app/script/runner.h"
#include "app/script/script_parser.h"
#include "base/machine_config.h"
#include "display/browser_front_end.h"
#include "display/window_front_end.h"
#include "dos/file_system.h"
#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "user/session.h"

#include <win16/win16.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Stands between the session and the real front-end, timing each frame and checking the progress
// bar before passing the frame on. It keeps only a reference, so the wrapped front-end must
// outlive it.
class CountingFrontEnd final : public user::FrontEnd {
  public:
    explicit CountingFrontEnd(user::FrontEnd& inner) : m_inner(inner) {}

    bool wants_frame() override { return m_inner.wants_frame(); }
    void present(const gdi::Surface& frame) override {
        // Taken before the inner present, so a gap runs from one hand-over to the next and
        // includes the time the inner front-end spent on the earlier frame.
        const Clock::time_point now = Clock::now();
        if (m_presents > 0)
            m_shortest = std::min(m_shortest, now - m_last);
        m_last = now;
        ++m_presents;
        watch_progress();
        m_inner.present(frame);
    }

    // The progress bar's percentage in every frame shown: it must never leave 0 to 100 nor go
    // back during the one copy, however large the file (0 is the bar made ready again).
    void watch_progress() {
        std::vector<HWND> tops;
        EnumWindows(
            [](HWND hwnd, LPARAM list) {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&tops));
        for (HWND top : tops)
            for (HWND child : user::child_controls(top)) {
                if (user::class_name_of(child) != "ALON")
                    continue;
                const int percent = GetWindowWord(child, 2);
                // After 40, a 35 sets the flag but a 0 does not, and a 101 always does. The flag
                // is never cleared, so one bad frame decides the verdict.
                if ((percent < m_last_percent && percent != 0) || percent > 100)
                    m_progress_wrong = true;
                m_last_percent = percent;
                m_highest_percent = std::max(m_highest_percent, percent);
            }
    }
    bool progress_wrong() const { return m_progress_wrong; }
    int highest_percent() const { return m_highest_percent; }

    long presents() const { return m_presents; }
    double shortest_ms() const {
        return std::chrono::duration<double, std::milli>(m_shortest).count();
    }

  private:
    user::FrontEnd& m_inner;
    long m_presents = 0;
    Clock::time_point m_last{};
    // Starts at the largest duration so that the first real gap replaces it; until a second frame
    // arrives it stays there.
    Clock::duration m_shortest = Clock::duration::max();
    int m_last_percent = 0;
    int m_highest_percent = 0;
    bool m_progress_wrong = false;
};

// Program Manager first; at its first idle point the installer starts inside its loop, and
// from then on the script plays: a wrapper of the script runner, as the launcher has one.
class AfterShell final : public user::InputSource {
  public:
    AfterShell(user::InputSource& inner, user::Session*& session)
        : m_inner(inner), m_session(session) {}

    // The first idle wait doesn't return until the installer has finished, because run_module runs
    // a whole program inside this call; the installer's own waits come back here and go to
    // m_inner. The EndSession returned afterwards ends Program Manager's loop.
    std::optional<user::InputEvent> next_event(user::WaitKind wait) override {
        if (!m_started && wait == user::WaitKind::Idle) {
            // Set before run_module, since the nested program asks this same object for input and
            // would otherwise start the installer again.
            m_started = true;
            m_exit = m_session->run_module("INSTALL", "D:\\INSTALL.EXE");
            user::InputEvent end;
            end.kind = user::InputKind::EndSession;
            return end;
        }
        if (!m_started)
            return std::nullopt;
        return m_inner.next_event(wait);
    }
    std::optional<int> exit_code() const { return m_exit; }

  private:
    user::InputSource& m_inner;
    // A reference to the caller's pointer, because this object must exist before the session it is
    // passed to; the pointer has to be filled before the first idle wait.
    user::Session*& m_session;
    bool m_started = false;
    std::optional<int> m_exit;
};

// The fixed seed gives the same bytes on every run. One random block of 1 MiB is written mib
// times, with its first byte set to the block number, so neighbouring blocks differ; that byte
// repeats after 256 blocks.
void write_description(const std::filesystem::path& path, long mib) {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    std::mt19937 random(410);
    for (char& c : block)
        c = static_cast<char>(random());
    for (long i = 0; i < mib; ++i) {
        block[0] = static_cast<char>(i);
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
}

int usage() {
    std::fprintf(stderr,
                 "usage: bench_frames --machine DIR [--size-mib N] [--front-end window|browser]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string machine_dir;
    long mib = 512;
    std::string front_end = "window";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--machine") == 0)
            machine_dir = argv[i + 1];
        else if (std::strcmp(argv[i], "--size-mib") == 0)
            mib = std::atol(argv[i + 1]);
        else if (std::strcmp(argv[i], "--front-end") == 0)
            front_end = argv[i + 1];
        else
            return usage();
    }
    // atol gives 0 for text that doesn't start with a number, so such a size is refused here too.
    if (machine_dir.empty() || mib <= 0 || (front_end != "window" && front_end != "browser"))
        return usage();

    std::error_code ec;
    // Everything already in the given folder is deleted. An error here is not looked at; the
    // status from create_machine tells whether a machine was made.
    std::filesystem::remove_all(machine_dir, ec);
    launcher::MachineResult made = launcher::create_machine(machine_dir);
    if (made.status != launcher::MachineStatus::Created) {
        std::fprintf(stderr, "bench_frames: %s\n", made.error.c_str());
        return 1;
    }
    const std::filesystem::path root = std::filesystem::absolute(machine_dir);
    // Has to follow create_machine, as an ofstream makes no folders, and come before the session
    // starts so that the installer finds the large file.
    write_description(root / "D" / "cdr0m.des", mib);

    std::string error;
    auto config = base::load_machine_config(root.string(), &error);
    if (!config) {
        std::fprintf(stderr, "bench_frames: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<display::SessionDisplay> shown;
    // The video driver must be chosen before the window front-end opens; the last argument of 0
    // keeps a value already set in the environment.
    if (front_end == "window") {
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        shown = display::WindowFrontEnd::open(config->screen_width, config->screen_height, "bench",
                                              0, &error);
    } else {
        shown = display::BrowserFrontEnd::open(config->screen_width, config->screen_height,
                                               std::nullopt, &error);
    }
    if (!shown) {
        std::fprintf(stderr, "bench_frames: no %s front-end: %s\n", front_end.c_str(),
                     error.c_str());
        return 1;
    }

    dos::FileSystem file_system(*config);
    dos::ScopedFileSystem file_system_scope(file_system);
    kernel::Kernel kernel(*config);
    launcher::register_modules(kernel);
    gdi::Gdi gdi(*config);
    script::ParsedScript parsed = script::load_script(QUILLEX_BENCH_FLOWS "/install.txt");
    if (!parsed.ok()) {
        std::fprintf(stderr, "bench_frames: the installation script does not parse\n");
        return 1;
    }
    script::ScriptRunner runner(std::move(parsed.steps), script::RunnerSettings{});
    user::Session* session_ptr = nullptr;
    AfterShell input(runner, session_ptr);
    CountingFrontEnd counting(*shown);
    user::Session session(kernel, gdi, input, counting);
    session_ptr = &session;
    runner.attach(&session);

    // The time covers the whole run, Program Manager's start and the installation alike, so the
    // rate below is an average over both.
    const Clock::time_point start = Clock::now();
    session.run_module("PROGMAN", "C:\\WINDOWS\\PROGMAN.EXE");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The code is empty if the installer never returned; otherwise the runner learns it before its
    // failure is asked for.
    if (input.exit_code())
        runner.program_ended(*input.exit_code());
    if (runner.failure()) {
        std::fprintf(stderr, "bench_frames: %s\n",
                     runner.failure()->to_string("install.txt").c_str());
        return 1;
    }

    const double rate = counting.presents() / seconds;
    // At 62.5 frames a second, frames are 16 ms apart, and the limit of 15.9 lies just below that.
    // A shortest gap of 12 ms prints OVER but doesn't change the exit status, which depends on the
    // progress check.
    std::printf("frames, %s front-end, %ld MiB installation: %ld presents in %.2f s = %.1f "
                "per second (display rate 62.5), shortest gap %.1f ms: %s\n",
                front_end.c_str(), mib, counting.presents(), seconds, rate, counting.shortest_ms(),
                counting.shortest_ms() >= 15.9 ? "ok" : "OVER");
    std::printf("progress bar during the copy: highest %d%% shown, %s\n",
                counting.highest_percent(),
                counting.progress_wrong() ? "WRONG (out of 0..100 or going back)"
                                          : "always within 0..100 and rising");
    std::filesystem::remove_all(machine_dir, ec);
    return counting.progress_wrong() ? 1 : 0;
}
