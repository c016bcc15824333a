// The rules of DOS names: valid characters, the 8.3 form, reserved device names and the
// wildcard matching of searches. Names here are cp1252 text, one path component each.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dos {

// The reserved device names, recognised with any extension in any directory. NUL is a bit
// bucket; the other devices do not exist on this machine and every call on them is refused.
enum class Device { None, Nul, Other };
Device device_of(std::string_view component);

// One component as a program wrote it, after the rules of the DOS version.
struct NameForm {
    std::string typed; // the name to try first, case as given (cut to 8.3 below DOS 7.0)
    std::string dos;   // the name DOS shows and creates: upper case whenever it is an 8.3 name
};

enum class Wildcards { Refused, Allowed };

// Below DOS 7.0 a name is cut to 8 + 3 characters and refused when it holds an invalid
// character or a second dot; from 7.0 on long names are taken. Nothing for an invalid name.
std::optional<NameForm> normalise_name(std::string_view component, bool long_names,
                                       Wildcards wildcards = Wildcards::Refused);

// True for a valid 8.3 name exactly as written (no cutting), any case.
bool is_short_name(std::string_view name);

// True when a host name holds a character that no DOS name may hold; such entries are
// invisible to DOS (the platform names its temporary files so).
bool is_unreachable_name(std::string_view name);

std::string upper_ascii(std::string_view text);
bool equal_ignoring_case(std::string_view a, std::string_view b);

// Matching of a search pattern against an 8.3 name, field by field as DOS does: "*" fills the
// rest of its field with "?", so "*" alone finds only names without an extension.
bool matches_pattern(std::string_view pattern, std::string_view name);

} // namespace dos
