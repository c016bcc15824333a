// The texts of Program Manager's files in the Windows directory: one group file per group
// and PROGMAN.INI, which lists them. The format is described in group_file.cpp.
#pragma once

#include "shell/program_groups.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

std::string write_group_file(const ProgramGroup& group);
// The group of a group file's text, its file_name left empty for the caller to fill; none,
// with the line and reason in *error, when the text is not a group file.
std::optional<ProgramGroup> read_group_file(std::string_view text, std::string* error);

// PROGMAN.INI's text with its [Groups] section listing files, Group1= onwards, where the
// section stood (later [Groups] sections dropped) or at the end when it had none; every
// other line is kept byte for byte, and the comments and blank lines after the section's
// last key stay with what follows. The new lines end as the text's first line does.
std::string rewrite_progman_ini(std::string_view text, const std::vector<std::string>& files);
// The group files PROGMAN.INI lists, in order; a text without [Groups] lists none.
std::vector<std::string> read_progman_ini(std::string_view text);

} // namespace shell
