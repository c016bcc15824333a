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

std::string write_progman_ini(const std::vector<ProgramGroup>& groups);
// The group files PROGMAN.INI lists, in order; a text without [Groups] lists none.
std::vector<std::string> read_progman_ini(std::string_view text);

} // namespace shell
