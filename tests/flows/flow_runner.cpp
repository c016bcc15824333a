// flow_runner: plays one flow. It makes a fresh machine in WORK/machine, runs the launcher on
// it headless with the flow's script and a trace, and checks the exit status, the trace and
// what the launcher said on standard error.
//
//   flow_runner --work DIR --script FILE [--program P] [--status N] [--trace EXPECTED]
//               [--setup FILE]... [--check FILE] [--failure EXPECTED]
// Exit status 77 (skipped) when the setup or the check needs a tool the host does not have.
#include "app/captured_output.h"
#include "app/commands.h"
#include "app/machine_folder.h"
#include "machine_files.h"
#include "trace_match.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened reads as empty, so a trace that was not written is compared as an
// empty text.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The message lines as a flow writes them: the script's folder left out of its path.
std::string without_folder(std::string text, const std::string& script) {
    // For the script flows/a.txt the folder is flows/, so flows/a.txt:3 becomes a.txt:3 and the
    // expected text need not know where the script lies.
    const std::string folder = std::filesystem::path(script).parent_path().string() + "/";
    for (size_t at; (at = text.find(folder)) != std::string::npos;)
        text.erase(at, folder.size());
    return text;
}

} // namespace

int main(int argc, char** argv) {
    std::string work, script, program = "install", expected_trace, check, failure;
    std::vector<std::string> extra, setups;
    int status = 0;
    // Options come in pairs of name and value; a name without a value at the end is left unread.
    // Of a repeated option the last value counts, but --setup and --arg add up in the order given.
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
    }
    if (work.empty() || script.empty()) {
        std::fputs("usage: flow_runner --work DIR --script FILE [--program P] [--status N] "
                   "[--trace EXPECTED]\n",
                   stderr);
        return 2;
    }

    // The two kinds of file are joined only to search them for tools; each is read again when it
    // is applied.
    std::string statements = check.empty() ? "" : read_file(check);
    for (const std::string& setup : setups)
        statements += read_file(setup);
    // Asked before the work folder is touched, so a skipped flow leaves an earlier run's files as
    // they were.
    if (const std::string missing = flows::missing_tools(statements); !missing.empty()) {
        std::fprintf(stderr, "flow: skipped, the host has no %s (scripts/bootstrap installs it)\n",
                     missing.c_str());
        return 77;
    }

    namespace fs = std::filesystem;
    // DIR is emptied with all it holds, so it must belong to this flow alone; a trace or machine
    // of an earlier run cannot pass for a new one.
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string machine = (fs::path(work) / "machine").string();
    const std::string trace = (fs::path(work) / "trace.txt").string();
    auto made = launcher::create_machine(machine);
    if (made.status != launcher::MachineStatus::Created) {
        std::fprintf(stderr, "flow: cannot make the machine: %s\n", made.error.c_str());
        return 1;
    }
    // Setups run in the order given and before the launcher. A failed one ends the run, as the
    // later checks would judge a machine that was not prepared.
    for (const std::string& setup : setups) {
        const std::string failed = flows::apply_setup(machine, read_file(setup));
        if (!failed.empty()) {
            std::fprintf(stderr, "flow: setup %s\n%s", setup.c_str(), failed.c_str());
            return 1;
        }
    }

    // The first word stands where a command line has the program's own name.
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
    // The pointers lead into the strings of args, so args must not change from here until the
    // launcher returns.
    std::vector<char*> argv_run;
    for (auto& arg : args)
        argv_run.push_back(arg.data());
    // The launcher runs in this process and gets a file for its messages. Without a temporary file
    // they go straight to stderr, and said stays empty.
    std::FILE* err = std::tmpfile();
    int result = launcher::launcher_main(static_cast<int>(argv_run.size()), argv_run.data(), stdout,
                                         err ? err : stderr);
    const std::string said = err ? apptest::read_and_close(err) : std::string();
    std::fputs(said.c_str(), stderr);

    // From here on failures are counted and the run goes on, so one run reports each check that
    // fails.
    int failures = 0;
    if (result != status) {
        std::fprintf(stderr, "flow: exit status %d, expected %d\n", result, status);
        ++failures;
    }
    if (!expected_trace.empty()) {
        // match_trace returns an empty text for a match and otherwise the difference to print.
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
        // The machine is checked once the launcher has returned, whatever status it gave.
        const std::string failed = flows::check_machine(machine, read_file(check));
        if (!failed.empty()) {
            std::fprintf(stderr, "flow: machine after %s\n%s", script.c_str(), failed.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
