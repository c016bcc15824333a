#include "app/commands.h"

#include "app/machine_folder.h"
#include "app/script/script_parser.h"

#include <string>
#include <vector>

namespace launcher {

namespace {

int machine_create(const CommandLine& line, std::FILE* out, std::FILE* err) {
    MachineResult result = create_machine(line.directory);
    switch (result.status) {
    case MachineStatus::Created:
    case MachineStatus::Existing:
        std::fprintf(out, "made a fresh machine in %s\n", line.directory.c_str());
        return exit_ok;
    case MachineStatus::NotEmpty:
        std::fprintf(err, "quillex: %s\n", result.error.c_str());
        return exit_usage;
    case MachineStatus::Failed:
        break;
    }
    std::fprintf(err, "quillex: %s\n", result.error.c_str());
    return exit_failure;
}

// Sessions are not wired in yet: run prepares everything it can check without one.
int run(const RunOptions& options, std::FILE* out, std::FILE* err) {
    if (!options.script.empty()) {
        script::ParsedScript parsed = script::load_script(options.script);
        for (const auto& error : parsed.errors)
            std::fprintf(err, "%s\n", error.to_string().c_str());
        if (!parsed.ok())
            return exit_usage;
        std::fprintf(out, "script %s: %zu steps, all well formed\n", options.script.c_str(),
                     parsed.steps.size());
    }
    MachineResult machine = ensure_machine(options.machine);
    if (machine.status == MachineStatus::NotEmpty || machine.status == MachineStatus::Failed) {
        std::fprintf(err, "quillex: %s\n", machine.error.c_str());
        return machine.status == MachineStatus::NotEmpty ? exit_usage : exit_failure;
    }
    std::fprintf(out, "%s machine in %s\n",
                 machine.status == MachineStatus::Created ? "made a fresh" : "using the",
                 options.machine.c_str());
    std::fprintf(out,
                 "quillex: this build cannot start programs yet, so %s was not run; it can make "
                 "machines (quillex machine create DIR) and check scripts (--script FILE)\n",
                 options.program.c_str());
    return exit_ok;
}

int not_yet(const char* what, std::FILE* err) {
    std::fprintf(err, "quillex: %s is not available yet in this build\n", what);
    return exit_failure;
}

} // namespace

int run_command(const CommandLine& line, std::FILE* out, std::FILE* err) {
    switch (line.command) {
    case Command::Help:
        std::fputs(help_text(line.help_topic).c_str(), out);
        return exit_ok;
    case Command::MachineCreate:
        return machine_create(line, out, err);
    case Command::Run:
        return run(line.run, out, err);
    case Command::Demo:
        return not_yet("demo", err);
    case Command::Groups:
        return not_yet("groups", err);
    }
    return exit_failure;
}

int launcher_main(int argc, char** argv, std::FILE* out, std::FILE* err) {
    std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    ParsedCommandLine parsed = parse_command_line(args);
    if (!parsed.command_line) {
        std::fprintf(err, "quillex: %s\nTry 'quillex --help'.\n", parsed.error.c_str());
        return exit_usage;
    }
    return run_command(*parsed.command_line, out, err);
}

} // namespace launcher
