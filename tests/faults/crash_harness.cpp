// crash_harness: ends sessions abruptly at seeded random DOS calls and checks what is left.
// For each scenario it first plays the run to its end (the new state) after noting the
// machine's state before (the old state), then replays it with crash=N for random N: every
// time, QLX4.INI and Program Manager's files must parse, each key must hold its old or its
// new value, every group of the user's must be as it was, and Program Manager's groups as a
// whole must be in the state after some prefix of the commands the run sent it. A drive that
// is a disk image is read as mtools reads it, after fsck.fat -n has found at worst lost
// clusters in it and the next session's mount has left it clean.
//
//   crash_harness --source TESTS_DIR --work DIR [--runs N per scenario] [--seed S]
//                 [--only SCENARIO] [--every]
// A run is cut at a DOS call (crash=N) or, on a disk image, at one of the writes a call makes
// (crash_write=N). --every cuts each run at every one of these points in turn instead of at
// seeded ones.
#include "app/commands.h"
#include "app/machine_folder.h"
#include "base/machine_config.h"
#include "dos/fat/fsck_findings.h"
#include "dos/fault_injector.h"
#include "dos/file_system.h"
#include "group_states.h"
#include "machine_files.h"
#include "shell/group_file.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
    const char* script;                   // relative to the tests folder
    std::vector<const char*> setups = {}; // applied in order
    // Host files below the machine folder that must hold their old or their new bytes.
    std::vector<const char*> whole = {};
    // A drive folder holding a backup: when it holds QLX4.INI, the backup must be whole.
    const char* backup = nullptr;
};

// The user's groups in Program Manager, without and with the Quillex group of an earlier
// installation.
constexpr const char* user_groups = "faults/user_groups.setup";
constexpr const char* quillex_group = "faults/user_groups_quillex.setup";

const Scenario scenarios[] = {
    {"install", "install", "install/flows/fresh_english.txt"},
    {"install-groups", "install", "install/flows/fresh_english.txt", {user_groups}},
    {"upgrade",
     "install",
     "install/flows/upgrade.txt",
     {"install/flows/upgrade.setup", user_groups, quillex_group,
      "faults/earlier_description.setup"},
     {"C/QLX4/CDR0M.DES"}},
    {"backup",
     "kestrim",
     "faults/crash_backup.txt",
     {"utility/flows/installed.setup", user_groups, quillex_group},
     {},
     "A"},
    {"backup-over",
     "kestrim",
     "faults/crash_backup.txt",
     {"utility/flows/installed.setup", "faults/older_backup.setup"},
     {},
     "A"},
    {"restore", "kestrim", "faults/crash_restore.txt", {"faults/crash_restore.setup", user_groups}},
    {"restore-over",
     "kestrim",
     "faults/crash_restore.txt",
     {"faults/crash_restore_over.setup", user_groups, quillex_group}},
    {"uninstall",
     "kestrim",
     "faults/crash_uninstall.txt",
     {"utility/flows/installed.setup", user_groups, quillex_group}},
    // The same on disk images: a backup to a floppy image that mkfs.fat made and over an older
    // one, a restore from one that mcopy filled, and an installation on a hard disk image.
    {"backup-image",
     "kestrim",
     "faults/crash_backup.txt",
     {"utility/flows/installed.setup", user_groups, quillex_group,
      "utility/flows/image_floppy.setup"},
     {},
     "A"},
    {"backup-over-image",
     "kestrim",
     "faults/crash_backup.txt",
     {"utility/flows/installed.setup", "faults/older_backup.setup", "faults/image_floppy.setup"},
     {},
     "A"},
    {"restore-image",
     "kestrim",
     "faults/crash_restore.txt",
     {"utility/flows/restore_image.setup", user_groups}},
    {"install-image",
     "install",
     "install/flows/fresh_english.txt",
     {user_groups, "faults/image_disk.setup"},
     {"C/QLX4/CDR0M.DES"}},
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

// A group is built one command at a time, so its keys are its name and each item.
void add_group_keys(const crash::Groups& groups, State& state) {
    for (const shell::ProgramGroup& group : groups) {
        const std::string key = "group " + lower(group.file_name) + " ";
        state[key + "name"] = group.name;
        for (const shell::ProgramItem& item : group.items)
            state[key + "item " + item.title] =
                item.command_line + " | " + item.icon_path + " | " + item.default_directory;
    }
}

// The keys of Program Manager's files in a state of its groups: PROGMAN.INI's list and the
// groups' own keys.
State program_manager_keys(const crash::Groups& groups) {
    State state;
    for (size_t i = 0; i < groups.size(); ++i)
        state["PROGMAN.INI [groups] group" + std::to_string(i + 1)] = groups[i].file_name;
    add_group_keys(groups, state);
    return state;
}

bool is_program_manager_key(const std::string& key) {
    return key.starts_with("group ") || key.starts_with("PROGMAN.INI [groups] ");
}

std::optional<State> machine_state(const fs::path& machine, std::string* error) {
    State state;
    const fs::path windows = machine / "C" / "WINDOWS";
    if (auto ini = find_nocase(windows, "QLX4.INI"))
        if (!read_profile("QLX4.INI", read_host(*ini), state, error))
            return std::nullopt;
    if (auto progman = find_nocase(windows, "PROGMAN.INI"))
        if (!read_profile("PROGMAN.INI", read_host(*progman), state, error))
            return std::nullopt;
    auto groups = crash::read_groups(machine, error);
    if (!groups)
        return std::nullopt;
    add_group_keys(*groups, state);
    return state;
}

// A host file below the machine folder, its name's case aside; none when missing.
std::optional<std::string> host_file(const fs::path& machine, const std::string& relative) {
    fs::path at = machine;
    std::istringstream parts(relative);
    std::string part;
    while (std::getline(parts, part, '/')) {
        auto found = find_nocase(at, part);
        if (!found)
            return std::nullopt;
        at = *found;
    }
    if (!fs::is_regular_file(at))
        return std::nullopt;
    return read_host(at);
}

// Every file below a folder of the machine, by its lower-case path.
std::map<std::string, std::string> files_below(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file())
            files[lower(fs::relative(it->path(), folder).string())] = read_host(it->path());
    return files;
}

// A backup that holds its QLX4.INI is whole: every file of the old backup as it was, or every
// file of the new one as the finished run left it. One without QLX4.INI is no backup at all,
// whatever else it holds, and the restore takes it for none.
std::string backup_problems(const std::map<std::string, std::string>& left,
                            const std::map<std::string, std::string>& before,
                            const std::map<std::string, std::string>& after) {
    auto ini = left.find("qlx4.ini");
    if (ini == left.end())
        return {};
    for (const auto* whole : {&before, &after}) {
        auto own = whole->find("qlx4.ini");
        if (own == whole->end() || own->second != ini->second)
            continue;
        std::string problems;
        for (const auto& [name, bytes] : *whole) {
            auto there = left.find(name);
            if (there == left.end())
                problems += "the backup's QLX4.INI stands without " + name + "; ";
            else if (there->second != bytes)
                problems += "the backup's QLX4.INI stands beside a different " + name + "; ";
        }
        return problems;
    }
    return "the backup's QLX4.INI is neither the old nor the new one; ";
}

// Every file of a backup holds its old bytes or its new ones, or is not there: a file is put
// in place whole.
std::string torn_files(const std::map<std::string, std::string>& left,
                       const std::map<std::string, std::string>& before,
                       const std::map<std::string, std::string>& after) {
    std::string problems;
    for (const auto& [name, bytes] : left) {
        auto old_bytes = before.find(name);
        auto new_bytes = after.find(name);
        if ((old_bytes == before.end() || old_bytes->second != bytes) &&
            (new_bytes == after.end() || new_bytes->second != bytes))
            problems += "the backup's " + name + " holds neither its old nor its new bytes; ";
    }
    return problems;
}

// The machine as the checks read it, a folder beside it: its folder drives as they are, and
// each image drive's tree as mcopy reads it once the next session has mounted the image.
// Said in problems: what fsck.fat -n finds in an image that a crash may not leave (after a
// crash; anything at all otherwise), and anything the next session's mount left.
fs::path machine_view(const fs::path& machine, bool crashed, std::string& problems) {
    const fs::path view = machine.parent_path() / (machine.filename().string() + "-view");
    fs::remove_all(view);
    fs::create_directories(view);
    std::string error;
    auto config = base::load_machine_config(fs::absolute(machine).string(), &error);
    if (!config) {
        problems += error + "; ";
        return view;
    }
    base::MachineConfig images_only = *config;
    images_only.faults = {};
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const base::DriveConfig& drive = config->drive(letter);
        const fs::path seen = view / std::string(1, letter);
        if (!drive.is_image()) {
            images_only.drive(letter).kind = base::DriveKind::None;
            if (fs::is_directory(machine / std::string(1, letter)))
                fs::create_directory_symlink(fs::absolute(machine / std::string(1, letter)), seen);
            continue;
        }
        const flows::FsckResult cut = flows::fsck_image((machine / drive.image).string());
        const std::string findings =
            crashed           ? fattest::unexpected_findings(cut.output, fattest::Growth::None)
            : cut.status == 0 ? ""
                              : cut.output;
        if (!findings.empty())
            problems += drive.image + ": fsck.fat -n finds " + findings + "; ";
    }
    // The next session, which repairs what the crash left on its images as it mounts them.
    { dos::FileSystem next(images_only); }
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const base::DriveConfig& drive = config->drive(letter);
        if (!drive.is_image())
            continue;
        const std::string image = (machine / drive.image).string();
        const flows::FsckResult repaired = flows::fsck_image(image);
        if (repaired.status != 0)
            problems += drive.image + " after the next session's mount: " + repaired.output + "; ";
        if (std::string failed =
                flows::unpack_image(image, (view / std::string(1, letter)).string());
            !failed.empty())
            problems += failed + "; ";
    }
    return view;
}

// The machine of a scenario before its run; extra goes into machine.ini's [faults].
bool prepare(const Scenario& scenario, const fs::path& source, const fs::path& machine,
             const std::string& extra) {
    fs::remove_all(machine);
    fs::create_directories(machine.parent_path());
    if (launcher::create_machine(machine.string()).status != launcher::MachineStatus::Created)
        return false;
    for (const char* setup : scenario.setups) {
        std::string failed = flows::apply_setup(machine.string(), read_host(source / setup));
        if (!failed.empty()) {
            std::fprintf(stderr, "setup %s: %s", setup, failed.c_str());
            return false;
        }
    }
    std::ofstream ini(machine / "machine.ini", std::ios::app);
    ini << "\n[faults]\nlog=faults.log\n" << extra;
    return bool(ini);
}

// Runs the scenario's session in a child process: its exit status, or -1 for a signal.
int run_child(const Scenario& scenario, const fs::path& source, const fs::path& machine,
              const fs::path& trace = {}) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        std::FILE* sink = std::fopen("/dev/null", "w");
        std::string script = (source / scenario.script).string();
        std::string machine_dir = machine.string();
        // A script's screenshots go beside the machine, never into the current folder.
        std::string shots = (machine.parent_path() / "screenshots").string();
        std::vector<std::string> args = {
            "quillex",  "run",      scenario.program, "--machine",     machine_dir, "--display",
            "headless", "--script", script,           "--screenshots", shots};
        if (!trace.empty())
            args.insert(args.end(), {"--trace", trace.string()});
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

// A count from the summary at the end of a run's fault log: "calls", "image writes".
uint64_t summary_count(const fs::path& machine, const std::string& what) {
    std::istringstream log(read_host(machine / "faults.log"));
    std::string line;
    while (std::getline(log, line))
        if (line.rfind(what + " ", 0) == 0)
            return std::stoull(line.substr(what.size() + 1));
    return 0;
}

std::string show(const State& state, const std::string& key) {
    auto it = state.find(key);
    return it == state.end() ? "<none>" : "\"" + it->second.substr(0, 60) + "\"";
}

// What Program Manager's groups may be after a crash. The states come from the uncrashed
// run's trace: its dde execute lines replayed from the groups before the run, so a crash
// must leave the groups as they were after some prefix of the commands Program Manager was
// sent (one it was writing when the crash came may be there or not).
struct GroupExpectation {
    std::vector<crash::Groups> states;
    size_t commands = 0;
    // The user's groups (those no command changes) and their files' bytes.
    std::vector<std::pair<shell::ProgramGroup, std::string>> user_groups;
};

// before_files: the bytes of the groups' files before the run.
std::optional<GroupExpectation>
expect_groups(const fs::path& machine, const crash::Groups& before,
              const std::map<std::string, std::string>& before_files, const fs::path& trace,
              std::string* error) {
    auto after = crash::read_groups(machine, error);
    if (!after)
        return std::nullopt;
    GroupExpectation expected;
    const std::vector<std::string> commands = crash::executed_commands(read_host(trace));
    expected.commands = commands.size();
    expected.states = crash::states_after_each(before, commands);
    if (expected.states.back() != *after) {
        *error = "the traced commands give " + crash::describe(expected.states.back()) +
                 ", but the run left " + crash::describe(*after);
        return std::nullopt;
    }
    for (const shell::ProgramGroup& group : before) {
        bool untouched = true;
        for (const crash::Groups& state : expected.states)
            untouched = untouched && std::find(state.begin(), state.end(), group) != state.end();
        if (untouched)
            expected.user_groups.emplace_back(group, before_files.at(group.file_name));
    }
    return expected;
}

std::string group_problems(const fs::path& machine, const GroupExpectation& expected) {
    std::string error;
    auto left = crash::read_groups(machine, &error);
    if (!left)
        return error + "; ";
    std::string problems;
    for (const auto& [group, bytes] : expected.user_groups) {
        // Clang 14 cannot capture a structured binding in a lambda.
        const std::string& name = group.name;
        auto found = std::find_if(left->begin(), left->end(),
                                  [&name](const shell::ProgramGroup& g) { return g.name == name; });
        if (found == left->end())
            problems += "the user's group " + group.name + " is gone; ";
        else if (*found != group)
            problems +=
                "the user's group " + group.name + " is now " + crash::describe({*found}) + "; ";
        else if (crash::group_file_text(machine, group.file_name) != bytes)
            problems += "the user's group file " + group.file_name + " was rewritten; ";
    }
    if (std::find(expected.states.begin(), expected.states.end(), *left) == expected.states.end())
        problems += "the groups are " + crash::describe(*left) +
                    ", the state after no prefix of the " + std::to_string(expected.commands) +
                    " commands sent; ";
    return problems;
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
        std::string setups;
        for (const char* setup : scenario.setups)
            setups += read_host(source / setup);
        if (const std::string missing = flows::missing_tools(setups); !missing.empty()) {
            std::printf("%s: skipped, the host has no %s\n", scenario.name, missing.c_str());
            continue;
        }
        const fs::path machine = work / scenario.name / "machine";
        std::string error;
        if (!prepare(scenario, source, machine, "")) {
            std::fprintf(stderr, "%s: cannot prepare the machine\n", scenario.name);
            return 1;
        }
        const fs::path before_view = machine_view(machine, false, error);
        auto before = machine_state(before_view, &error);
        auto before_groups = crash::read_groups(before_view, &error);
        std::map<std::string, std::string> before_files;
        for (const shell::ProgramGroup& group : before_groups.value_or(crash::Groups{}))
            before_files[group.file_name] = crash::group_file_text(before_view, group.file_name);
        const fs::path trace = work / scenario.name / "trace.txt";
        if (run_child(scenario, source, machine, trace) != 0 || !before || !before_groups) {
            std::fprintf(stderr, "%s: the run without a crash fails %s\n", scenario.name,
                         error.c_str());
            return 1;
        }
        const fs::path after_view = machine_view(machine, false, error);
        auto after = machine_state(after_view, &error);
        auto groups = after ? expect_groups(after_view, *before_groups, before_files, trace, &error)
                            : std::nullopt;
        // The whole files and the backup, before the run (a fresh machine) and after it.
        std::map<std::string, std::optional<std::string>> whole_before, whole_after;
        std::map<std::string, std::string> backup_before, backup_after;
        {
            const fs::path fresh = work / scenario.name / "fresh";
            prepare(scenario, source, fresh, "");
            const fs::path fresh_view = machine_view(fresh, false, error);
            for (const char* file : scenario.whole) {
                whole_before[file] = host_file(fresh_view, file);
                whole_after[file] = host_file(after_view, file);
            }
            if (scenario.backup) {
                backup_before = files_below(fresh_view / scenario.backup);
                backup_after = files_below(after_view / scenario.backup);
            }
            fs::remove_all(fresh);
            fs::remove_all(fresh_view);
        }
        const uint64_t calls = summary_count(machine, "calls");
        // A crash may also fall inside a DOS call, at any of its writes to a disk image.
        const uint64_t writes = summary_count(machine, "image writes");
        if (!after || !groups || calls == 0 || !error.empty()) {
            std::fprintf(stderr, "%s: the finished run leaves no readable state %s\n",
                         scenario.name, error.c_str());
            return 1;
        }
        int scenario_failures = 0;
        const int planned = every ? static_cast<int>(calls + writes) : runs;
        for (int run = 0; run < planned; ++run) {
            const uint64_t run_seed = seed * 1000003u + static_cast<uint64_t>(run);
            std::mt19937_64 random(run_seed ^ std::hash<std::string>{}(scenario.name));
            // Points 1 to calls are DOS calls, the ones after them image writes.
            const uint64_t point =
                every ? static_cast<uint64_t>(run) + 1 : 1 + random() % (calls + writes);
            const std::string crash_at = point <= calls
                                             ? "crash=" + std::to_string(point)
                                             : "crash_write=" + std::to_string(point - calls);
            const fs::path crashed = work / scenario.name / "crashed";
            prepare(scenario, source, crashed, crash_at + "\n");
            const int status = run_child(scenario, source, crashed);
            std::string problem;
            if (status != dos::crash_exit_status)
                problem = "ended with status " + std::to_string(status) + ", not by the crash; ";
            const fs::path view = machine_view(crashed, true, problem);
            auto left = machine_state(view, &error);
            if (!left) {
                problem += error;
            } else {
                problem += group_problems(view, *groups);
                for (const char* file : scenario.whole) {
                    const auto now = host_file(view, file);
                    if (now != whole_before[file] && now != whole_after[file])
                        problem += std::string(file) + " holds neither its old nor its new bytes; ";
                }
                if (scenario.backup) {
                    const auto backup = files_below(view / scenario.backup);
                    problem += backup_problems(backup, backup_before, backup_after);
                    problem += torn_files(backup, backup_before, backup_after);
                }
                std::map<std::string, bool> keys;
                for (const State* state : {&*before, &*after, &*left})
                    for (const auto& [key, value] : *state)
                        keys[key] = true;
                for (const auto& [key, unused] : keys) {
                    const std::string now = show(*left, key);
                    // Program Manager's keys may also hold their value at a step between.
                    bool between = false;
                    if (is_program_manager_key(key))
                        for (const crash::Groups& step : groups->states)
                            between = between || now == show(program_manager_keys(step), key);
                    if (now != show(*before, key) && now != show(*after, key) && !between) {
                        problem += key + " is " + now + ", neither old " + show(*before, key) +
                                   " nor new " + show(*after, key) + "; ";
                    }
                }
            }
            ++total;
            if (!problem.empty()) {
                ++scenario_failures;
                std::fprintf(stderr, "%s %s %llu %s: %s\n", scenario.name, every ? "run" : "seed",
                             static_cast<unsigned long long>(every ? run + 1 : run_seed),
                             crash_at.c_str(), problem.c_str());
                const fs::path kept = work / scenario.name / ("failed-" + crash_at);
                fs::remove_all(kept);
                fs::rename(crashed, kept);
                fs::remove_all(kept.string() + "-view");
                fs::rename(view, kept.string() + "-view");
            }
        }
        failures += scenario_failures;
        // The user's groups and the commands say what the group checks had to work on.
        std::printf("%s: %d runs over %llu DOS calls and %llu image writes (%zu groups of the "
                    "user's, %zu commands), %d failed\n",
                    scenario.name, planned, static_cast<unsigned long long>(calls),
                    static_cast<unsigned long long>(writes), groups->user_groups.size(),
                    groups->commands, scenario_failures);
    }
    std::printf("crash runs: %d, failed: %d\n", total, failures);
    return failures == 0 ? 0 : 1;
}
