#include "app/commands.h"

#include "app/demo.h"
#include "app/group_listing.h"
#include "app/machine_folder.h"
#include "app/modules.h"
#include "app/session_run.h"

#include <filesystem>
#include <sstream>

#include <string>
#include <vector>

namespace launcher {

namespace {

// The lock keeps a session that makes the same machine on first use from filling it alongside.
int machine_create(const CommandLine& line, std::FILE* out, std::FILE* err) {
    MachineResult result = create_machine(line.directory, Locking::Session);
    switch (result.status) {
    case MachineStatus::Created:
    case MachineStatus::Existing:
        std::fprintf(out, "made a fresh machine in %s\n", line.directory.c_str());
        return exit_ok;
    case MachineStatus::NotEmpty:
        std::fprintf(err, "quillex: %s\n", result.error.c_str());
        return exit_usage;
    case MachineStatus::InUse:
        std::fprintf(err, "quillex: %s\n", result.error.c_str());
        return exit_cannot_run;
    case MachineStatus::Failed:
        break;
    }
    std::fprintf(err, "quillex: %s\n", result.error.c_str());
    return exit_cannot_run;
}

int machine_reset(const CommandLine& line, std::FILE* out, std::FILE* err) {
    MachineResult result = reset_machine(line.directory);
    switch (result.status) {
    case MachineStatus::Created:
    case MachineStatus::Existing:
        std::fprintf(out, "made the machine in %s fresh again (its machine.ini kept)\n",
                     line.directory.c_str());
        return exit_ok;
    case MachineStatus::NotEmpty:
    case MachineStatus::InUse:
        std::fprintf(err, "quillex: %s\n", result.error.c_str());
        return exit_cannot_run;
    case MachineStatus::Failed:
        break;
    }
    std::fprintf(err, "quillex: %s\n", result.error.c_str());
    return exit_cannot_run;
}

// Program Manager's own reader, so that the listing is what the running program would show.
int groups(const CommandLine& line, std::FILE* out, std::FILE* err) {
    std::error_code ec;
    const std::string dir = std::filesystem::absolute(line.machine, ec).string();
    // Nothing is read of a folder that is no machine: its drive folders would be someone's own.
    if (!std::filesystem::exists(line.machine, ec)) {
        std::fprintf(err, "quillex: there is no machine folder %s\n", line.machine.c_str());
        return exit_cannot_run;
    }
    if (!std::filesystem::is_directory(line.machine, ec)) {
        std::fprintf(err, "quillex: %s is not a folder; a machine is a folder\n",
                     line.machine.c_str());
        return exit_cannot_run;
    }
    if (!std::filesystem::exists(std::filesystem::path(line.machine) / "machine.ini", ec)) {
        std::fprintf(err, "quillex: %s is not a machine (it has no machine.ini)\n",
                     line.machine.c_str());
        return exit_cannot_run;
    }
    std::ostringstream listing;
    std::string error;
    const int status = print_groups(dir, listing, &error);
    std::fputs(listing.str().c_str(), out);
    if (status != 0) {
        std::fprintf(err, "quillex: %s\n", error.c_str());
        return exit_cannot_run;
    }
    return exit_ok;
}

} // namespace

int run_command(const CommandLine& line, std::FILE* out, std::FILE* err) {
    switch (line.command) {
    case Command::Help:
        std::fputs(help_text(line.help_topic).c_str(), out);
        return exit_ok;
    case Command::MachineCreate:
        return machine_create(line, out, err);
    case Command::MachineReset:
        return machine_reset(line, out, err);
    case Command::Run:
        return run_session(line.run, register_modules, out, err);
    case Command::Demo:
        return run_demo(line.directory, demo_stages(), register_modules, out, err);
    case Command::Groups:
        return groups(line, out, err);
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
