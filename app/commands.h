// The launcher's commands, carried out on a parsed command line.
#pragma once

#include "app/command_line.h"

#include <cstdio>

namespace launcher {

// Exit statuses of the launcher itself; a session ends with its program's exit code instead.
inline constexpr int exit_ok = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;
inline constexpr int exit_script_failed = 3;
// The launcher could not do its own part: the machine is in use or no machine, no display,
// the port taken, the trace not writable, ...; never 1, which a program may end with.
inline constexpr int exit_cannot_run = 4;
// The session was closed from outside (Ctrl+C, SIGTERM, SIGHUP) before the program ended.
inline constexpr int exit_closed = 5;

// Carries out the command; messages go to out and err. Returns the process exit status.
int run_command(const CommandLine& command_line, std::FILE* out, std::FILE* err);

// parse_command_line and run_command together, reporting a usage error on err.
int launcher_main(int argc, char** argv, std::FILE* out, std::FILE* err);

} // namespace launcher
