// Names in Program Manager's commands and files (groups, sections, keys, file names) compare
// without regard to case, by the Windows code page's rules as AnsiUpper applies them.
#pragma once

#include <string>
#include <string_view>

namespace shell {

std::string upper_name(std::string_view name);
bool same_name(std::string_view a, std::string_view b);

} // namespace shell
