// `quillex run`: one session on a machine, from the machine folder to the program's exit code.
#pragma once

#include "app/command_line.h"
#include "app/modules.h"
#include "app/script/step.h"
#include "app/session_lock.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace launcher {

// Opens (or makes) the machine and takes its lock, builds the layers, registers the modules,
// starts Program Manager when it is linked in and wanted, then runs the program to its end.
// Answers the program's exit code, exit_usage for a script that does not parse,
// exit_script_failed when the script fails, exit_cannot_run when the session cannot be set up
// (the machine in use among others), exit_failure when nobody is there to give the program
// its input.
int run_session(const RunOptions& options, const ModuleRegistration& registration, std::FILE* out,
                std::FILE* err);

// A script that the launcher carries itself, played in place of options.script.
struct BuiltInScript {
    std::string name; // what a failure message calls the script
    std::vector<script::Step> steps;
    std::function<void(const script::Step&)> on_step; // told of each step as it is taken
};

// The same session, playing built_in on a machine that the caller has made and whose lock it
// hands over in held.
int run_session(const RunOptions& options, const ModuleRegistration& registration, std::FILE* out,
                std::FILE* err, BuiltInScript built_in, SessionLock held);

} // namespace launcher
