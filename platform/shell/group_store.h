// Program Manager's groups on the machine: PROGMAN.INI and one group file per group in the
// Windows directory, read and written through the program-facing DOS and profile services.
#pragma once

#include "shell/program_groups.h"

#include <string>
#include <vector>

namespace progman {

constexpr const char* progman_ini = "PROGMAN.INI";

// The DOS path of a group file as PROGMAN.INI names it: a bare name is in the Windows
// directory, a path is taken as it stands.
std::string group_file_path(const std::string& file_name);

// The groups that PROGMAN.INI lists, in its order. A listed file that is missing or is no
// group file is left out, with a line saying why in *problems (may be null), and kept as an
// unloaded file of the groups.
shell::ProgramGroups load_groups(std::vector<std::string>* problems);

// Writes each group's file that changed (whole, through a temporary beside it) and then the
// [Groups] section of PROGMAN.INI, the unloaded files still listed after the groups; deletes
// the files in previous_files that no group uses any more.
// False when any write failed (a full or read-only disk); what could be written is.
bool save_groups(const shell::ProgramGroups& groups,
                 const std::vector<std::string>& previous_files);

// The file names of the groups, as save_groups takes them the next time.
std::vector<std::string> group_file_names(const shell::ProgramGroups& groups);

} // namespace progman
