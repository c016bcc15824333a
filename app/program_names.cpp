#include "app/program_names.h"

#include <array>
#include <cctype>

namespace launcher {

namespace {

struct ShortName {
    std::string_view name;
    std::string_view path;
};

// Program Manager and the window-system sample live in the Windows directory, where a fresh
// machine gets their program files; the others are on the bundled CD.
constexpr std::array short_names{
    ShortName{"install", "D:\\INSTALL.EXE"},
    ShortName{"kestrim", "D:\\KESTRIM.EXE"},
    ShortName{"progman", "C:\\WINDOWS\\PROGMAN.EXE"},
    ShortName{"controls", "C:\\WINDOWS\\CONTROLS.EXE"},
};

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::optional<std::string> resolve_program(std::string_view name) {
    for (const auto& entry : short_names)
        if (equal_ignoring_case(name, entry.name))
            return std::string(entry.path);
    if (name.find_first_of("\\:.") != std::string_view::npos)
        return std::string(name);
    return std::nullopt;
}

std::string_view program_short_names() {
    return "install, kestrim, progman or controls";
}

} // namespace launcher
