// Program Manager's groups as a crash may leave them: read from a machine folder the way
// Program Manager reads them at its next start, and the states a run may pass through.
#pragma once

#include "shell/program_groups.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crash {

// The groups PROGMAN.INI lists, in its order, each with the file name it is listed under;
// none (PROGMAN.INI missing) is an empty list.
using Groups = std::vector<shell::ProgramGroup>;

// Null, with the reason in *error, when PROGMAN.INI lists a file that is missing or is no
// group file: a group the user would find gone from Program Manager.
std::optional<Groups> read_groups(const std::filesystem::path& machine, std::string* error);

// The bytes of a listed group file; empty when it cannot be read.
std::string group_file_text(const std::filesystem::path& machine, const std::string& listed);

// The command strings of a trace's "dde execute" lines, in their order.
std::vector<std::string> executed_commands(std::string_view trace);

// The states Program Manager goes through from before as it carries out the commands:
// before itself, then the groups after each command.
std::vector<Groups> states_after_each(const Groups& before,
                                      const std::vector<std::string>& commands);

// One line per group: its name, file and item titles.
std::string describe(const Groups& groups);

} // namespace crash
