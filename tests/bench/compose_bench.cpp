// Composing the whole screen while the installer shows its first dialog over the splash:
// the desktop, every top-level surface, the caret and the cursor.
#include "app/machine_folder.h"
#include "app/modules.h"
#include "base/machine_config.h"
#include "dos/file_system.h"
#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "support/scripted_input.h"
#include "user/session.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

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
        // At the installer's first idle point the benchmark's loop runs; then the session ends.
        test_support::ScriptedInput input;
        user::HeadlessFrontEnd front_end;
        user::Session session(kernel, gdi, input, front_end);
        input.then([&] {
            for (auto _ : state)
                benchmark::DoNotOptimize(session.compose().data());
        });
        input.end_session();
        session.run_module("INSTALL", "D:\\INSTALL.EXE");
        if (input.steps_taken() == 0)
            state.SkipWithError("the installer never waited for input");
    }
    fs::remove_all(root, ec);
}
BENCHMARK(BM_ComposeScreen)->Unit(benchmark::kMicrosecond);

} // namespace
