// flow_runner: plays one flow. It makes a fresh machine in WORK/machine, runs the launcher on
// it headless with the flow's script and a trace, and checks the exit status, the trace and
// what the launcher said on standard error. With --replay it records the run as well, plays
// the recording on another fresh machine (WORK/replay) and checks that it ends the same: the
// same status, the same trace, and every file of the drives it writes the same, byte for byte.
//
//   flow_runner --work DIR --script FILE [--program P] [--status N] [--trace EXPECTED]
//               [--setup FILE]... [--check FILE] [--failure EXPECTED] [--replay yes]
//               [--recording EXPECTED]
// Exit status 77 (skipped) when the setup or the check needs a tool the host does not have.
#include "app/captured_output.h"
#include "app/commands.h"
#include "app/machine_folder.h"
#include "machine_files.h"
#include "trace_match.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The message lines as a flow writes them: the script's folder left out of its path.
std::string without_folder(std::string text, const std::string& script) {
    const std::string folder = std::filesystem::path(script).parent_path().string() + "/";
    for (size_t at; (at = text.find(folder)) != std::string::npos;)
        text.erase(at, folder.size());
    return text;
}

// The files of a machine's writable drives, by path below the machine folder.
std::map<std::string, std::string> drive_files(const std::filesystem::path& machine) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    for (const char* drive : {"A", "C"}) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(machine / drive, ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string name = fs::relative(it->path(), machine).generic_string();
            files[name] = it->is_directory() ? std::string("(folder)") : read_file(it->path());
        }
    }
    return files;
}

// What differs between the drives of two machines, one line per file.
std::string drives_differ(const std::filesystem::path& played,
                          const std::filesystem::path& replayed) {
    const auto want = drive_files(played);
    const auto got = drive_files(replayed);
    std::string out;
    for (const auto& [name, content] : want) {
        auto it = got.find(name);
        if (it == got.end())
            out += "  " + name + ": missing after the replay\n";
        else if (it->second != content)
            out += "  " + name + ": differs after the replay\n";
    }
    for (const auto& [name, content] : got)
        if (!want.contains(name))
            out += "  " + name + ": made only by the replay\n";
    return out;
}

int run_launcher(std::vector<std::string> args, std::string* said) {
    std::vector<char*> argv_run;
    for (auto& arg : args)
        argv_run.push_back(arg.data());
    std::FILE* err = std::tmpfile();
    int result = launcher::launcher_main(static_cast<int>(argv_run.size()), argv_run.data(), stdout,
                                         err ? err : stderr);
    *said = err ? apptest::read_and_close(err) : std::string();
    std::fputs(said->c_str(), stderr);
    return result;
}

// A fresh machine in folder, with the flow's setups; empty on success, else why not.
std::string fresh_machine(const std::string& folder, const std::vector<std::string>& setups) {
    auto made = launcher::create_machine(folder);
    if (made.status != launcher::MachineStatus::Created)
        return "cannot make the machine: " + made.error + "\n";
    for (const std::string& setup : setups) {
        const std::string failed = flows::apply_setup(folder, read_file(setup));
        if (!failed.empty())
            return "setup " + setup + "\n" + failed;
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    std::string work, script, program = "install", expected_trace, check, failure;
    std::vector<std::string> extra, setups;
    bool replay = false;
    std::string expected_recording;
    int status = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        std::string value = argv[i + 1];
        if (option == "--work")
            work = value;
        else if (option == "--script")
            script = value;
        else if (option == "--program")
            program = value;
        else if (option == "--status")
            status = std::stoi(value);
        else if (option == "--trace")
            expected_trace = value;
        else if (option == "--setup")
            setups.push_back(value);
        else if (option == "--check")
            check = value;
        else if (option == "--failure")
            failure = value;
        else if (option == "--arg")
            extra.push_back(value);
        else if (option == "--replay")
            replay = value == "yes";
        else if (option == "--recording")
            expected_recording = value;
    }
    if (work.empty() || script.empty()) {
        std::fputs("usage: flow_runner --work DIR --script FILE [--program P] [--status N] "
                   "[--trace EXPECTED]\n",
                   stderr);
        return 2;
    }

    std::string statements = check.empty() ? "" : read_file(check);
    for (const std::string& setup : setups)
        statements += read_file(setup);
    if (const std::string missing = flows::missing_tools(statements); !missing.empty()) {
        std::fprintf(stderr, "flow: skipped, the host has no %s (scripts/bootstrap installs it)\n",
                     missing.c_str());
        return 77;
    }

    namespace fs = std::filesystem;
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string machine = (fs::path(work) / "machine").string();
    const std::string trace = (fs::path(work) / "trace.txt").string();
    if (const std::string failed = fresh_machine(machine, setups); !failed.empty()) {
        std::fprintf(stderr, "flow: %s", failed.c_str());
        return 1;
    }

    const std::string recording = (fs::path(work) / "recording.txt").string();
    std::vector<std::string> args = {"quillex",
                                     "run",
                                     program,
                                     "--machine",
                                     machine,
                                     "--display",
                                     "headless",
                                     "--script",
                                     script,
                                     "--trace",
                                     trace,
                                     "--screenshots",
                                     (fs::path(work) / "screenshots").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    replay = replay || !expected_recording.empty();
    if (replay) {
        args.push_back("--record");
        args.push_back(recording);
    }
    std::string said;
    const int result = run_launcher(args, &said);

    int failures = 0;
    if (result != status) {
        std::fprintf(stderr, "flow: exit status %d, expected %d\n", result, status);
        ++failures;
    }
    if (!expected_trace.empty()) {
        std::string mismatch =
            flows::match_trace(read_file(trace), flows::expected_lines(read_file(expected_trace)));
        if (!mismatch.empty()) {
            std::fprintf(stderr, "flow: trace of %s\n%s", script.c_str(), mismatch.c_str());
            ++failures;
        }
    }
    // Whatever a program's texts hold, nothing the launcher says may drive the terminal.
    if (const std::string control = apptest::raw_control_in(said); !control.empty()) {
        std::fprintf(stderr, "flow: standard error holds a raw control character: %s\n",
                     control.c_str());
        ++failures;
    }
    if (!failure.empty()) {
        std::string mismatch = flows::match_trace(without_folder(said, script),
                                                  flows::expected_lines(read_file(failure)));
        if (!mismatch.empty()) {
            std::fprintf(stderr, "flow: standard error of %s\n%s", script.c_str(),
                         mismatch.c_str());
            ++failures;
        }
    }
    if (!check.empty()) {
        const std::string failed = flows::check_machine(machine, read_file(check));
        if (!failed.empty()) {
            std::fprintf(stderr, "flow: machine after %s\n%s", script.c_str(), failed.c_str());
            ++failures;
        }
    }
    if (!expected_recording.empty()) {
        std::string mismatch = flows::match_trace(
            read_file(recording), flows::expected_lines(read_file(expected_recording)));
        if (!mismatch.empty()) {
            std::fprintf(stderr, "flow: recording %s\n%s", recording.c_str(), mismatch.c_str());
            ++failures;
        }
    }
    if (replay) {
        const std::string again = (fs::path(work) / "replay").string();
        if (const std::string failed = fresh_machine(again, setups); !failed.empty()) {
            std::fprintf(stderr, "flow: %s", failed.c_str());
            return 1;
        }
        const std::string replay_trace = (fs::path(work) / "replay-trace.txt").string();
        std::vector<std::string> replay_args = {"quillex", "run",       program,     "--machine",
                                                again,     "--display", "headless",  "--script",
                                                recording, "--trace",   replay_trace};
        replay_args.insert(replay_args.end(), extra.begin(), extra.end());
        std::string replay_said;
        const int replayed = run_launcher(replay_args, &replay_said);
        if (replayed != result) {
            std::fprintf(stderr, "flow: the replay of %s ended with status %d, the run with %d\n",
                         recording.c_str(), replayed, result);
            ++failures;
        }
        if (read_file(replay_trace) != read_file(trace)) {
            std::fprintf(stderr, "flow: the replay's trace %s differs from the run's %s\n",
                         replay_trace.c_str(), trace.c_str());
            ++failures;
        }
        if (const std::string differ = drives_differ(machine, again); !differ.empty()) {
            std::fprintf(stderr, "flow: the replay of %s left other files:\n%s", recording.c_str(),
                         differ.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
