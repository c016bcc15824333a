// `quillex demo`: a fresh machine, and the walkthrough played on it headless in a second or
// so, with a progress line per stage, a screenshot of each screen and a trace.
#pragma once

#include "app/demo_walkthrough.h"
#include "app/modules.h"

#include <cstdio>
#include <span>
#include <string>

namespace launcher {

// The folder the demo makes when none is named: parent/demo-machine, or demo-machine-2,
// -3, ... when that one is taken (exists and is not empty).
std::string default_demo_folder(const std::string& parent);

// Makes a fresh machine in dir (which must not exist or be empty; empty: the default folder
// in the current one) and plays stages on it, the screenshots going to dir/screenshots and
// the trace to dir/trace.txt. Answers exit_ok, exit_failure when a stage fails (with the
// reason on err), exit_usage when dir holds something already.
int run_demo(const std::string& dir, std::span<const DemoStage> stages,
             const ModuleRegistration& registration, std::FILE* out, std::FILE* err);

} // namespace launcher
