#include "shell/names.h"

#include "win16/user.h"

#include <cstring>

namespace shell {

std::string upper_name(std::string_view name) {
    std::string upper(name);
    // AnsiUpper stops at a NUL, so each run between NULs is converted on its own.
    for (size_t start = 0; start < upper.size(); start += std::strlen(upper.data() + start) + 1)
        AnsiUpper(upper.data() + start);
    return upper;
}

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && upper_name(a) == upper_name(b);
}

} // namespace shell
