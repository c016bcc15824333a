// Program Manager's command language from two sides. Any bytes as a command string must parse
// or be refused whole, never crash; and a command that a program builds from any texts must
// parse as exactly that one command with its arguments, so that no name can add another.
#include "fuzz_machine.h"

#include "common/dde_command.h"
#include "shell/command_parser.h"

#include <string>
#include <vector>

namespace {

void parse_any(std::string_view text) {
    const shell::ParseResult result = shell::parse_commands(text);
    if (!result.ok()) {
        fuzz::check(result.commands.empty(), "a refused string still gives commands");
        fuzz::check(result.error->offset <= text.size(), "an error beyond the text");
        return;
    }
    for (const shell::Command& command : result.commands)
        fuzz::check(!command.opcode.empty(), "a command without its name");
}

bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// What the parser keeps of an argument: plain ones lose their surrounding blanks, and quoted
// ones come back exactly.
std::string as_parsed(const std::string& argument, bool quoted) {
    if (quoted)
        return argument;
    size_t begin = 0;
    size_t end = argument.size();
    while (begin < end && is_space(argument[begin]))
        ++begin;
    while (end > begin && is_space(argument[end - 1]))
        --end;
    return argument.substr(begin, end - begin);
}

void round_trip(fuzz::InputReader& input) {
    static const char* const opcodes[] = {"CreateGroup", "DeleteGroup", "AddItem", "ShowGroup"};
    const char* opcode = opcodes[input.byte() % 4];
    const unsigned quoted_mask = input.byte() % 4;
    const int count = 1 + input.byte() % 3;
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        std::string text = input.until('\x01');
        text = text.substr(0, text.find('\0')); // a C string ends at its NUL
        texts.push_back(text);
    }
    std::vector<const char*> arguments;
    for (const std::string& text : texts)
        arguments.push_back(text.c_str());
    char command[512];
    if (FormatDdeCommand(command, sizeof command, opcode, arguments.data(), count, quoted_mask) !=
        0) {
        fuzz::check(command[0] == '\0', "a command that does not fit leaves text behind");
        return;
    }
    const shell::ParseResult result = shell::parse_commands(command);
    fuzz::check(result.ok(), "a built command does not parse");
    fuzz::check(result.commands.size() == 1, "a built command parses as several");
    const shell::Command& parsed = result.commands[0];
    fuzz::check(parsed.opcode == opcode, "a built command changes its name");
    std::vector<std::string> expected;
    for (size_t i = 0; i < texts.size(); ++i) {
        const bool quoted = (quoted_mask & (1u << i)) != 0 ||
                            texts[i].find_first_of("\",()[]") != std::string::npos;
        expected.push_back(as_parsed(texts[i], quoted));
        // "()" and "( )" are no arguments at all, which the executor takes as one omitted.
        if (count == 1 && !quoted && expected.back().empty())
            expected.clear();
    }
    fuzz::check(parsed.arguments == expected,
                "the arguments of a built command read back otherwise");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InputReader input(data, size);
    if (input.byte() & 1) {
        parse_any(input.rest());
        return 0;
    }
    round_trip(input);
    return 0;
}
