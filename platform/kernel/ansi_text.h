// Case rules of the Windows ANSI code page (cp1252), shared by the atom table, module names
// and profile files, which all compare names without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace kernel {

char ansi_upper(char c);
std::string ansi_upper(std::string_view text);
bool ansi_equal_nocase(std::string_view a, std::string_view b);
// <0, 0, >0 as the texts compare after upper-casing.
int ansi_compare_nocase(std::string_view a, std::string_view b);

} // namespace kernel
