/*
 * Carries out a parsed command and turns its outcome into an exit status, with results written to
 * out and errors to err. launcher_main parses first and runs nothing when that fails; run_command
 * then picks the one function for the command. The machine commands and the group listing are
 * handled here around calls that do the work, while sessions and the demo are passed on together
 * with register_modules.
 */
#include "app/commands.h"

#include "app/demo.h"
#include "app/drive_image.h"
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
    MachineResult result =
        create_machine(line.directory, Locking::Session,
                       line.floppy_image ? base::FreshFloppy::Image : base::FreshFloppy::Folder);
    switch (result.status) {
    case MachineStatus::Created:
    case MachineStatus::Existing:
        std::fprintf(out, "made a fresh machine in %s\n", line.directory.c_str());
        return exit_ok;
    // A folder with something in it is a wrong argument, hence the usage status; a machine in use
    // was named rightly but cannot be worked on now.
    case MachineStatus::NotEmpty:
        std::fprintf(err, "quillex: %s\n", result.error.c_str());
        return exit_usage;
    case MachineStatus::InUse:
        std::fprintf(err, "quillex: %s\n", result.error.c_str());
        return exit_cannot_run;
    // Leaves the switch for the shared ending below. Without a default label, a compiler that
    // warns about unhandled enumerators can point out a new status.
    case MachineStatus::Failed:
        break;
    }
    std::fprintf(err, "quillex: %s\n", result.error.c_str());
    return exit_cannot_run;
}

// The statuses are mapped as in machine_create but for NotEmpty, which here gives exit_cannot_run
// and not exit_usage.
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

// The drive is read through the DOS layer, as the programs see it, with the machine locked so
// that no session changes it meanwhile.
int machine_image(const CommandLine& line, std::FILE* out, std::FILE* err) {
    std::error_code ec;
    // Checked before the lock is taken, so a folder that is no machine is turned away first. With
    // ec, a path that cannot be examined reads as missing instead of throwing.
    if (!std::filesystem::exists(std::filesystem::path(line.directory) / "machine.ini", ec)) {
        std::fprintf(err, "quillex: %s is not a machine (it has no machine.ini)\n",
                     line.directory.c_str());
        return exit_cannot_run;
    }
    // attempt lives until the function returns, so the lock covers both reading the configuration
    // and writing the image.
    LockAttempt attempt = SessionLock::take(line.directory);
    if (!attempt.lock) {
        std::fprintf(err, "quillex: %s\n", attempt.error.c_str());
        // A machine held by a session gives 4; a lock that failed for another reason is a refusal
        // of the host and gives 1.
        return attempt.in_use ? exit_cannot_run : exit_failure;
    }
    std::string error;
    const std::string root = std::filesystem::absolute(line.directory, ec).string();
    std::optional<base::MachineConfig> config = base::load_machine_config(root, &error);
    if (!config) {
        std::fprintf(err, "quillex: the machine in %s: %s\n", line.directory.c_str(),
                     error.c_str());
        return exit_cannot_run;
    }
    ImageReport report;
    // The report's counts are read only after success.
    if (!write_drive_image(*config, line.drive, line.image_file, {}, &report, &error)) {
        std::fprintf(err, "quillex: %s\n", error.c_str());
        return exit_failure;
    }
    std::fprintf(out, "wrote drive %c: of %s to %s: %s, %zu %s and %zu %s\n", line.drive,
                 line.directory.c_str(), line.image_file.c_str(), report.medium.c_str(),
                 report.files, report.files == 1 ? "file" : "files", report.folders,
                 report.folders == 1 ? "folder" : "folders");
    // Entries left out are told but are no failure: the status stays 0.
    if (report.left_out > 0)
        std::fprintf(out,
                     "left out %zu host %s without an 8.3 name, which the programs do not "
                     "see either\n",
                     report.left_out, report.left_out == 1 ? "entry" : "entries");
    return exit_ok;
}

// Program Manager's own reader, so that the listing is what the running program would show.
int groups(const CommandLine& line, std::FILE* out, std::FILE* err) {
    std::error_code ec;
    // The absolute path goes to the reader, while the messages below show the folder as it was
    // typed.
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
    // Printed before the status is looked at, so whatever was listed ahead of a failure still
    // reaches the user.
    std::fputs(listing.str().c_str(), out);
    if (status != 0) {
        std::fprintf(err, "quillex: %s\n", error.c_str());
        return exit_cannot_run;
    }
    return exit_ok;
}

} // namespace

// Each enumerator returns from the switch; the last line answers only for a value outside the
// enumeration.
int run_command(const CommandLine& line, std::FILE* out, std::FILE* err) {
    switch (line.command) {
    case Command::Help:
        std::fputs(help_text(line.help_topic).c_str(), out);
        return exit_ok;
    case Command::MachineCreate:
        return machine_create(line, out, err);
    case Command::MachineReset:
        return machine_reset(line, out, err);
    case Command::MachineImage:
        return machine_image(line, out, err);
    case Command::Run:
        return run_session(line.run, register_modules, out, err);
    case Command::Demo:
        // An empty directory is passed on as it is; run_demo picks a folder then.
        return run_demo(line.directory, demo_stages(), register_modules, out, err);
    case Command::Groups:
        return groups(line, out, err);
    }
    return exit_failure;
}

int launcher_main(int argc, char** argv, std::FILE* out, std::FILE* err) {
    // Skips the program name: an argc of 3 gives two views. With an argc of 0 the range is empty
    // and argv is not stepped past its end. The views point into argv, so the text is not copied
    // here.
    std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    ParsedCommandLine parsed = parse_command_line(args);
    // Only errors come this way; a request for help has a command line and goes to out with status
    // 0.
    if (!parsed.command_line) {
        std::fprintf(err, "quillex: %s\nTry 'quillex --help'.\n", parsed.error.c_str());
        return exit_usage;
    }
    return run_command(*parsed.command_line, out, err);
}

} // namespace launcher
