// Composing the whole screen while the installer shows its first dialog over the splash:
// the desktop, every top-level surface, the caret and the cursor.
#include "app/machine_folder.h"
#include "app/modules.h"
#include "base/machine_config.h"
#include "dos/file_system.h"
#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "user/session.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// At the installer's first idle point the benchmark's loop runs; then the session ends.
class ComposeAtIdle final : public user::InputSource {
  public:
    explicit ComposeAtIdle(benchmark::State& state) : m_state(state) {}
    void attach(user::Session* session) { m_session = session; }

    std::optional<user::InputEvent> next_event(user::WaitKind wait) override {
        if (wait != user::WaitKind::Idle || m_done)
            return std::nullopt;
        m_done = true;
        for (auto _ : m_state)
            benchmark::DoNotOptimize(m_session->compose().data());
        user::InputEvent end;
        end.kind = user::InputKind::EndSession;
        return end;
    }
    bool done() const { return m_done; }

  private:
    benchmark::State& m_state;
    user::Session* m_session = nullptr;
    bool m_done = false;
};

void BM_ComposeScreen(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("qx-compose-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(root, ec);
    launcher::MachineResult made = launcher::create_machine(root.string());
    std::string error;
    auto config = base::load_machine_config(root.string(), &error);
    if (made.status != launcher::MachineStatus::Created || !config) {
        state.SkipWithError("no machine");
        return;
    }
    {
        dos::FileSystem file_system(*config);
        dos::ScopedFileSystem file_system_scope(file_system);
        kernel::Kernel kernel(*config);
        launcher::register_modules(kernel);
        gdi::Gdi gdi(*config);
        ComposeAtIdle input(state);
        user::HeadlessFrontEnd front_end;
        user::Session session(kernel, gdi, input, front_end);
        input.attach(&session);
        session.run_module("INSTALL", "D:\\INSTALL.EXE");
        if (!input.done())
            state.SkipWithError("the installer never waited for input");
    }
    fs::remove_all(root, ec);
}
BENCHMARK(BM_ComposeScreen)->Unit(benchmark::kMicrosecond);

} // namespace
