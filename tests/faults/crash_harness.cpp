// crash_harness: ends sessions abruptly at seeded random DOS calls and checks what is left.
// For each scenario it first plays the run to its end (the new state) after noting the
// machine's state before (the old state), then replays it with crash=N for random N: every
// time, QLX4.INI and Program Manager's files must parse and each key must hold its old or its
// new value.
//
//   crash_harness --source TESTS_DIR --work DIR [--runs N per scenario] [--seed S]
//                 [--only SCENARIO] [--every]
// --every crashes each run at every one of its DOS calls in turn instead of at seeded ones.
#include "app/commands.h"
#include "app/machine_folder.h"
#include "dos/fault_injector.h"
#include "machine_files.h"
#include "shell/group_file.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Scenario {
    const char* name;
    const char* program;
    const char* script; // relative to the tests folder
    const char* setup;  // or null
};

constexpr Scenario scenarios[] = {
    {"install", "install", "install/flows/fresh_english.txt", nullptr},
    {"upgrade", "install", "install/flows/upgrade.txt", "install/flows/upgrade.setup"},
    {"backup", "kestrim", "faults/crash_backup.txt", "utility/flows/installed.setup"},
    {"restore", "kestrim", "faults/crash_restore.txt", "faults/crash_restore.setup"},
    {"restore-over", "kestrim", "faults/crash_restore.txt", "faults/crash_restore_over.setup"},
};

// What the check compares: "FILE [SECTION] KEY" -> value, one entry per profile key, and a
// group file's name and each of its items.
using State = std::map<std::string, std::string>;

std::string read_host(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::optional<fs::path> find_nocase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (lower(entry.path().filename().string()) == lower(name))
            return entry.path();
    return std::nullopt;
}

std::string trim(const std::string& text) {
    size_t b = text.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    size_t e = text.find_last_not_of(" \t\r");
    return text.substr(b, e - b + 1);
}

// A strict reading of a profile file: every line a section, a key=value, a comment or blank.
bool read_profile(const std::string& file, const std::string& text, State& state,
                  std::string* error) {
    std::istringstream lines(text);
    std::string line, section;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::string t = trim(line);
        if (t.empty() || t[0] == ';')
            continue;
        if (t[0] == '[') {
            if (t.back() != ']') {
                *error = file + ":" + std::to_string(number) + ": torn section line";
                return false;
            }
            section = lower(t.substr(1, t.size() - 2));
            continue;
        }
        auto eq = t.find('=');
        if (eq == std::string::npos || section.empty()) {
            *error = file + ":" + std::to_string(number) + ": not a key line: " + t;
            return false;
        }
        state[file + " [" + section + "] " + lower(trim(t.substr(0, eq)))] = trim(t.substr(eq + 1));
    }
    // A cut key line shows as a value that is neither old nor new; a cut comment is harmless.
    return true;
}

std::optional<State> machine_state(const fs::path& machine, std::string* error) {
    State state;
    const fs::path windows = machine / "C" / "WINDOWS";
    if (auto ini = find_nocase(windows, "QLX4.INI"))
        if (!read_profile("QLX4.INI", read_host(*ini), state, error))
            return std::nullopt;
    if (auto progman = find_nocase(windows, "PROGMAN.INI")) {
        const std::string text = read_host(*progman);
        if (!read_profile("PROGMAN.INI", text, state, error))
            return std::nullopt;
        for (const std::string& listed : shell::read_progman_ini(text)) {
            std::string name = listed.substr(listed.find_last_of("\\:") + 1);
            auto group = find_nocase(windows, name);
            if (!group) {
                *error = "PROGMAN.INI lists " + listed + ", which is missing";
                return std::nullopt;
            }
            std::string why;
            auto parsed = shell::read_group_file(read_host(*group), &why);
            if (!parsed) {
                *error = "group file " + name + " does not parse: " + why;
                return std::nullopt;
            }
            // A group is built one command at a time, so its keys are its name and each item.
            const std::string key = "group " + lower(name) + " ";
            state[key + "name"] = parsed->name;
            for (const shell::ProgramItem& item : parsed->items)
                state[key + "item " + item.title] =
                    item.command_line + " | " + item.icon_path + " | " + item.default_directory;
        }
    }
    return state;
}

// The machine of a scenario before its run; extra goes into machine.ini's [faults].
bool prepare(const Scenario& scenario, const fs::path& source, const fs::path& machine,
             const std::string& extra) {
    fs::remove_all(machine);
    fs::create_directories(machine.parent_path());
    if (launcher::create_machine(machine.string()).status != launcher::MachineStatus::Created)
        return false;
    if (scenario.setup) {
        std::string failed =
            flows::apply_setup(machine.string(), read_host(source / scenario.setup));
        if (!failed.empty()) {
            std::fprintf(stderr, "setup: %s", failed.c_str());
            return false;
        }
    }
    std::ofstream ini(machine / "machine.ini", std::ios::app);
    ini << "\n[faults]\nlog=faults.log\n" << extra;
    return bool(ini);
}

// Runs the scenario's session in a child process: its exit status, or -1 for a signal.
int run_child(const Scenario& scenario, const fs::path& source, const fs::path& machine) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        std::FILE* sink = std::fopen("/dev/null", "w");
        std::string script = (source / scenario.script).string();
        std::string machine_dir = machine.string();
        std::vector<std::string> args = {"quillex",   "run",       scenario.program,
                                         "--machine", machine_dir, "--display",
                                         "headless",  "--script",  script};
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        int result =
            launcher::launcher_main(static_cast<int>(argv.size()), argv.data(), sink, sink);
        std::fflush(nullptr);
        ::_exit(result);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uint64_t calls_of(const fs::path& machine) {
    std::istringstream log(read_host(machine / "faults.log"));
    std::string line;
    while (std::getline(log, line))
        if (line.rfind("calls ", 0) == 0)
            return std::stoull(line.substr(6));
    return 0;
}

std::string show(const State& state, const std::string& key) {
    auto it = state.find(key);
    return it == state.end() ? "<none>" : "\"" + it->second.substr(0, 60) + "\"";
}

} // namespace

int main(int argc, char** argv) {
    fs::path source, work;
    int runs = 8;
    uint64_t seed = 1;
    std::string only;
    bool every = false; // every call of each run in turn instead of seeded ones
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--every")
            every = true;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i], value = argv[i + 1];
        if (option == "--source")
            source = value;
        else if (option == "--work")
            work = value;
        else if (option == "--runs")
            runs = std::stoi(value);
        else if (option == "--seed")
            seed = std::stoull(value);
        else if (option == "--only")
            only = value;
        else if (option == "--every")
            --i;
    }
    if (source.empty() || work.empty()) {
        std::fputs("usage: crash_harness --source TESTS_DIR --work DIR [--runs N] [--seed S]\n",
                   stderr);
        return 2;
    }
    int total = 0, failures = 0;
    for (const Scenario& scenario : scenarios) {
        if (!only.empty() && only != scenario.name)
            continue;
        const fs::path machine = work / scenario.name / "machine";
        std::string error;
        if (!prepare(scenario, source, machine, "")) {
            std::fprintf(stderr, "%s: cannot prepare the machine\n", scenario.name);
            return 1;
        }
        auto before = machine_state(machine, &error);
        if (run_child(scenario, source, machine) != 0 || !before) {
            std::fprintf(stderr, "%s: the run without a crash fails %s\n", scenario.name,
                         error.c_str());
            return 1;
        }
        auto after = machine_state(machine, &error);
        const uint64_t calls = calls_of(machine);
        if (!after || calls == 0) {
            std::fprintf(stderr, "%s: the finished run leaves no readable state %s\n",
                         scenario.name, error.c_str());
            return 1;
        }
        int scenario_failures = 0;
        const int planned = every ? static_cast<int>(calls) : runs;
        for (int run = 0; run < planned; ++run) {
            const uint64_t run_seed = seed * 1000003u + static_cast<uint64_t>(run);
            std::mt19937_64 random(run_seed ^ std::hash<std::string>{}(scenario.name));
            const uint64_t crash_at = every ? static_cast<uint64_t>(run) + 1 : 1 + random() % calls;
            const fs::path crashed = work / scenario.name / "crashed";
            prepare(scenario, source, crashed, "crash=" + std::to_string(crash_at) + "\n");
            const int status = run_child(scenario, source, crashed);
            std::string problem;
            if (status != dos::crash_exit_status)
                problem = "ended with status " + std::to_string(status) + ", not by the crash";
            auto left = machine_state(crashed, &error);
            if (!left) {
                problem = error;
            } else {
                std::map<std::string, bool> keys;
                for (const State* state : {&*before, &*after, &*left})
                    for (const auto& [key, value] : *state)
                        keys[key] = true;
                for (const auto& [key, unused] : keys) {
                    const std::string now = show(*left, key);
                    if (now != show(*before, key) && now != show(*after, key)) {
                        problem += key + " is " + now + ", neither old " + show(*before, key) +
                                   " nor new " + show(*after, key) + "; ";
                    }
                }
            }
            ++total;
            if (!problem.empty()) {
                ++scenario_failures;
                std::fprintf(stderr, "%s %s %llu crash=%llu: %s\n", scenario.name,
                             every ? "run" : "seed",
                             static_cast<unsigned long long>(every ? run + 1 : run_seed),
                             static_cast<unsigned long long>(crash_at), problem.c_str());
                const fs::path kept = work / scenario.name / ("failed-" + std::to_string(crash_at));
                fs::remove_all(kept);
                fs::rename(crashed, kept);
            }
        }
        failures += scenario_failures;
        std::printf("%s: %d runs over %llu DOS calls, %d failed\n", scenario.name, planned,
                    static_cast<unsigned long long>(calls), scenario_failures);
    }
    std::printf("crash runs: %d, failed: %d\n", total, failures);
    return failures == 0 ? 0 : 1;
}
