// The inner parts the flows lean on: DOS path lookups in a crowded folder, profile files and
// composing the screen. Each case reports the folder listings it read as "scans".
#include "app/modules.h"
#include "base/machine_config.h"
#include "dos/file_system.h"
#include "dos/file_system_impl.h"
#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "user/session.h"

#include <win16/win16.h>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kCrowd = 10000;

// A machine folder made once for the whole run and removed at exit.
class Machine {
  public:
    static Machine& get() {
        static Machine machine;
        return machine;
    }
    ~Machine() {
        m_kernel_scope.reset();
        m_scope.reset();
        m_fs.reset();
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    dos::FileSystem& file_system() { return *m_fs; }
    const fs::path& root() const { return m_root; }

  private:
    Machine() {
        m_root = fs::temp_directory_path() / ("qx-bench-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        for (const char* folder : {"A", "C/WINDOWS", "C/CROWD", "C/FILLED", "D"})
            fs::create_directories(m_root / folder);
        std::ofstream(m_root / "machine.ini") << "[machine]\ndos=6.22\n[drives]\n";
        // Host names in mixed case, so that neither the typed nor the upper-case form is
        // found by a stat and every lookup goes through the folder's listing.
        char name[32];
        for (int i = 0; i < kCrowd; ++i) {
            std::snprintf(name, sizeof name, "Fi%05d.dat", i);
            std::ofstream(m_root / "C/CROWD" / name) << "x";
        }
        std::string error;
        auto config = base::load_machine_config(m_root.string(), &error);
        if (!config) {
            std::fprintf(stderr, "bench: %s\n", error.c_str());
            std::exit(1);
        }
        m_fs = std::make_unique<dos::FileSystem>(*config);
        m_scope = std::make_unique<dos::ScopedFileSystem>(*m_fs);
        m_kernel = std::make_unique<kernel::Kernel>(*config);
        m_kernel_scope = std::make_unique<kernel::KernelScope>(*m_kernel);
    }

    fs::path m_root;
    std::unique_ptr<dos::FileSystem> m_fs;
    std::unique_ptr<dos::ScopedFileSystem> m_scope;
    std::unique_ptr<kernel::Kernel> m_kernel;
    std::unique_ptr<kernel::KernelScope> m_kernel_scope;
};

std::string crowd_path(int i) {
    char path[48];
    std::snprintf(path, sizeof path, "C:\\CROWD\\FI%05d.DAT", i % kCrowd);
    return path;
}

uint64_t scans() {
    return Machine::get().file_system().internals().host_folders.names().scans();
}

// A lookup after range(0) earlier lookups in the same folder: the time per lookup and the
// listings read while timing must stay flat as the argument grows.
void BM_LookupInCrowdedFolder(benchmark::State& state) {
    dos::FileSystem& file_system = Machine::get().file_system();
    file_system.internals().host_folders.names().clear();
    for (int64_t i = 0; i < state.range(0); ++i)
        benchmark::DoNotOptimize(file_system.exists(crowd_path(static_cast<int>(i * 7))));
    const uint64_t before = scans();
    int i = 0;
    for (auto _ : state) {
        if (!file_system.exists(crowd_path(i++ * 13)))
            state.SkipWithError("a crowd file was not found");
    }
    state.counters["scans"] = static_cast<double>(scans() - before);
    state.counters["earlier"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_LookupInCrowdedFolder)->Arg(0)->Arg(1000)->Arg(10000)->Arg(100000);

// A name that is not there, as a program asks before it creates a file.
void BM_MissInCrowdedFolder(benchmark::State& state) {
    dos::FileSystem& file_system = Machine::get().file_system();
    const uint64_t before = scans();
    for (auto _ : state)
        benchmark::DoNotOptimize(file_system.exists("C:\\CROWD\\NOTHERE.TXT"));
    state.counters["scans"] = static_cast<double>(scans() - before);
}
BENCHMARK(BM_MissInCrowdedFolder);

// Creating files one after another in a folder that already holds range(0) of them, as a
// backup or a restore does: the cost of one creation must not grow with the folder.
void BM_CreateInFilledFolder(benchmark::State& state) {
    dos::FileSystem& file_system = Machine::get().file_system();
    const fs::path folder = Machine::get().root() / "C/FILLED";
    int next = 0;
    char path[48];
    auto create = [&] {
        std::snprintf(path, sizeof path, "C:\\FILLED\\N%06d.DAT", next++);
        dos::DosError error = dos::DosError::None;
        dos::OpenRequest request;
        request.access = dos::Access::Write;
        request.creation = dos::Creation::CreateOrTruncate;
        const int handle = file_system.open(path, request, &error);
        if (handle < 0)
            return false;
        file_system.close(handle);
        return true;
    };
    fs::remove_all(folder);
    fs::create_directories(folder);
    file_system.internals().host_folders.names().clear();
    for (int64_t i = 0; i < state.range(0); ++i)
        create();
    const uint64_t before = scans();
    for (auto _ : state)
        if (!create())
            state.SkipWithError("a file could not be created");
    state.counters["scans"] = static_cast<double>(scans() - before);
}
BENCHMARK(BM_CreateInFilledFolder)->Arg(0)->Arg(1000)->Arg(10000)->Iterations(1000);

// A 16 MiB file copied through two handles in the installer's 10,240-byte chunks, as a copy
// onto a new file written beside its place: the DOS layer's share of the installation.
void BM_CopyInInstallerChunks(benchmark::State& state) {
    dos::FileSystem& file_system = Machine::get().file_system();
    constexpr size_t kSize = 16 << 20;
    {
        std::ofstream source(Machine::get().root() / "C/SOURCE.DAT", std::ios::binary);
        std::string block(1 << 20, 'q');
        for (size_t done = 0; done < kSize; done += block.size())
            source << block;
    }
    static char chunk[10240];
    for (auto _ : state) {
        dos::DosError error = dos::DosError::None;
        const int in = file_system.open("C:\\SOURCE.DAT", dos::OpenRequest{}, &error);
        dos::OpenRequest request;
        request.access = dos::Access::Write;
        request.creation = dos::Creation::CreateOrTruncate;
        const int out = file_system.open("C:\\TARGET.DAT", request, &error);
        for (;;) {
            const int64_t got = file_system.read(in, chunk, sizeof chunk, &error);
            if (got <= 0)
                break;
            if (file_system.write(out, chunk, static_cast<size_t>(got), &error) != got)
                state.SkipWithError("a write was short");
        }
        file_system.close(in);
        file_system.close(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_CopyInInstallerChunks)->Unit(benchmark::kMillisecond);

constexpr const char* kIni = "C:\\WINDOWS\\BENCH.INI";

void write_profile(int sections) {
    std::ofstream ini(Machine::get().root() / "C/WINDOWS/BENCH.INI", std::ios::binary);
    for (int s = 0; s < sections; ++s) {
        ini << "[Section" << s << "]\r\n";
        for (int k = 0; k < 10; ++k)
            ini << "Key" << k << "=value " << s << " " << k << "\r\n";
    }
}

// One value from a profile file of range(0) sections of ten keys, the last section asked.
void BM_ProfileRead(benchmark::State& state) {
    const int sections = static_cast<int>(state.range(0));
    write_profile(sections);
    const std::string section = "Section" + std::to_string(sections - 1);
    char buffer[80];
    for (auto _ : state)
        benchmark::DoNotOptimize(
            GetPrivateProfileString(section.c_str(), "Key9", "", buffer, sizeof buffer, kIni));
}
BENCHMARK(BM_ProfileRead)->Arg(5)->Arg(100);

// One value of an unchanged profile file of 100 sections after range(0) earlier calls on it:
// "readfile" counts the whole-file reads the DOS layer was asked for while timing.
void BM_ProfileReadUnchanged(benchmark::State& state) {
    write_profile(100);
    dos::FileSystem& file_system = Machine::get().file_system();
    uint64_t reads = 0;
    file_system.set_fault_hook([&reads](dos::Service service, std::string_view) {
        if (service == dos::Service::ReadFile)
            ++reads;
        return dos::DosError::None;
    });
    char buffer[80];
    for (int64_t i = 0; i < state.range(0); ++i)
        GetPrivateProfileString("Section7", "Key3", "", buffer, sizeof buffer, kIni);
    reads = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            GetPrivateProfileString("Section99", "Key9", "", buffer, sizeof buffer, kIni));
    state.counters["readfile"] = static_cast<double>(reads);
    state.counters["earlier"] = static_cast<double>(state.range(0));
    file_system.set_fault_hook(nullptr);
}
BENCHMARK(BM_ProfileReadUnchanged)->Arg(0)->Arg(1000)->Arg(10000);

void BM_ProfileWrite(benchmark::State& state) {
    write_profile(static_cast<int>(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        const std::string value = std::to_string(n++);
        benchmark::DoNotOptimize(
            WritePrivateProfileString("Section1", "Key5", value.c_str(), kIni));
    }
}
BENCHMARK(BM_ProfileWrite)->Arg(5)->Arg(100);

} // namespace

BENCHMARK_MAIN();
