// Program Manager's command language: "[Opcode(arg,arg,...)]" blocks, parsed into commands.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct Command {
    std::string opcode;                 // as written; the executor ignores its case
    std::vector<std::string> arguments; // unquoted, trimmed; an empty one stands for "omitted"
    bool operator==(const Command&) const = default;
};

struct ParseError {
    size_t offset = 0; // where in the text parsing stopped
    std::string message;
};

// Either the commands, in order, or the error: a string that does not parse is refused as a
// whole, so that nothing of it is carried out.
struct ParseResult {
    std::vector<Command> commands;
    std::optional<ParseError> error;
    bool ok() const { return !error; }
};

ParseResult parse_commands(std::string_view text);

} // namespace shell
