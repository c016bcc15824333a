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

// Writes each group's file that changed, then PROGMAN.INI with its [Groups] section listing
// the groups and after them the unloaded files, then deletes the files in previous_files
// that no group uses any more; each file is written whole or not at all.
// False when any write failed (a full or read-only disk): a file that could not be written
// keeps its old text, a new group without its file is not listed, and when PROGMAN.INI could
// not be written no file is deleted and the new groups' files are taken away again.
bool save_groups(const shell::ProgramGroups& groups,
                 const std::vector<std::string>& previous_files);

// The file names of the groups, as save_groups takes them the next time.
std::vector<std::string> group_file_names(const shell::ProgramGroups& groups);

} // namespace progman
