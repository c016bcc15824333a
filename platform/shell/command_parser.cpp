// The grammar, in the order the parser walks it:
//
//   text      = ws* block (ws* block)* ws*
//   block     = "[" ws* opcode ws* [ "(" arguments ")" ws* ] "]"
//   opcode    = letter (letter | digit | "_")*
//   arguments = (nothing but ws) | argument ("," argument)*
//   argument  = ws* quoted ws* | plain
//   quoted    = '"' ( '""' | "((" | "))" | any byte but '"' )* '"'
//   plain     = bytes other than , ( ) [ ] "  -- white space inside is kept, around it dropped
//
// ws is space, tab, LF, VT, FF or CR. Inside quotes "" stands for one quote, and (( and ))
// for one parenthesis: a client that doubles every parenthesis there gets each of them back
// whatever follows it. A single parenthesis is taken as itself, as other clients write them.
// "()" has no arguments, "(,)" two empty ones. A NUL byte is refused anywhere: the command
// block ends at its NUL, and no name may hold one.
#include "shell/command_parser.h"

#include "shell/blanks.h"

namespace shell {

namespace {

bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

class Parser {
  public:
    explicit Parser(std::string_view text) : m_text(text) {}

    ParseResult run() {
        ParseResult result;
        skip_space();
        if (at_end()) {
            fail("no command");
        }
        while (!m_error && !at_end()) {
            Command command;
            if (block(command)) {
                result.commands.push_back(std::move(command));
            }
            skip_space();
        }
        if (m_error) {
            result.commands.clear();
            result.error = std::move(m_error);
        }
        return result;
    }

  private:
    bool at_end() const { return m_pos >= m_text.size(); }
    char peek() const { return at_end() ? '\0' : m_text[m_pos]; }

    void skip_space() {
        while (!at_end() && is_space(m_text[m_pos])) {
            ++m_pos;
        }
    }

    bool fail(std::string message) {
        if (!m_error) {
            m_error = ParseError{m_pos, std::move(message)};
        }
        return false;
    }

    bool expect(char c, const char* message) {
        if (at_end() || m_text[m_pos] != c) {
            return fail(message);
        }
        ++m_pos;
        return true;
    }

    bool block(Command& command) {
        if (!expect('[', "expected '['")) {
            return false;
        }
        skip_space();
        if (!is_letter(peek())) {
            return fail("expected a command name");
        }
        while (!at_end() && (is_letter(peek()) || is_digit(peek()) || peek() == '_')) {
            command.opcode += m_text[m_pos++];
        }
        skip_space();
        if (peek() == '(') {
            ++m_pos;
            if (!arguments(command.arguments) || !expect(')', "expected ')'")) {
                return false;
            }
            skip_space();
        }
        return expect(']', "expected ']'");
    }

    bool arguments(std::vector<std::string>& out) {
        size_t start = m_pos;
        skip_space();
        if (peek() == ')') {
            return true;
        }
        m_pos = start;
        for (;;) {
            std::string argument;
            if (!one_argument(argument)) {
                return false;
            }
            out.push_back(std::move(argument));
            if (peek() != ',') {
                return true;
            }
            ++m_pos;
        }
    }

    bool one_argument(std::string& out) {
        skip_space();
        if (peek() == '"') {
            ++m_pos;
            if (!quoted(out)) {
                return false;
            }
            skip_space();
            if (peek() != ',' && peek() != ')') {
                return fail("text after a quoted argument");
            }
            return true;
        }
        return plain(out);
    }

    bool quoted(std::string& out) {
        while (!at_end()) {
            char c = m_text[m_pos];
            char next = m_pos + 1 < m_text.size() ? m_text[m_pos + 1] : '\0';
            if (c == '\0') {
                return fail("NUL in a command");
            }
            if (c == '"') {
                if (next != '"') {
                    ++m_pos;
                    return true;
                }
                m_pos += 2;
            } else if ((c == '(' || c == ')') && next == c) {
                m_pos += 2;
            } else {
                ++m_pos;
            }
            out += c;
        }
        return fail("quoted argument not closed");
    }

    bool plain(std::string& out) {
        size_t start = m_pos;
        while (!at_end()) {
            char c = m_text[m_pos];
            if (c == ',' || c == ')') {
                break;
            }
            if (c == '(' || c == '[' || c == ']' || c == '"') {
                return fail(std::string("'") + c + "' inside an argument needs quotes");
            }
            if (c == '\0') {
                return fail("NUL in a command");
            }
            ++m_pos;
        }
        if (at_end()) {
            return fail("expected ')'");
        }
        size_t end = m_pos;
        while (end > start && is_space(m_text[end - 1])) {
            --end;
        }
        out.assign(m_text.substr(start, end - start));
        return true;
    }

    std::string_view m_text;
    size_t m_pos = 0;
    std::optional<ParseError> m_error;
};

} // namespace

ParseResult parse_commands(std::string_view text) {
    return Parser(text).run();
}

} // namespace shell
