// `quillex groups`: Program Manager's groups as they are kept on a machine folder.
#pragma once

#include <ostream>
#include <string>

namespace launcher {

// Prints the groups kept on the machine folder: each group's name on a line, then one line
// per item, a tab, the title, a tab, the command line; in the order Program Manager keeps
// them, in UTF-8. Answers 0, or 1 with *error set when the machine cannot be opened.
int print_groups(const std::string& machine_dir, std::ostream& out, std::string* error = nullptr);

} // namespace launcher
