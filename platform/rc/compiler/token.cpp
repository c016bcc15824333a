/*
 * Cuts script text into numbers, strings, identifiers and single punctuation characters in one
 * forward pass, choosing the kind of token from its first character. Tokens are appended to the
 * caller's list with the file and line where they stand, which later error messages can quote. The
 * first fault throws a CompileError, and the tokens found before it remain in the list. Keywords
 * are not told apart here: they come out as identifiers, and is_keyword compares them when asked.
 */
#include "rc/compiler/token.h"

#include "rc/compiler/compile_error.h"

namespace rc::compiler {

namespace {

bool is_ident_start(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool is_ident_char(char c) {
    return is_ident_start(c) || (c >= '0' && c <= '9');
}

// 99 is above both bases in use, so one test of digit against base rejects foreign characters as
// well as hex letters in a decimal number.
int digit_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

// Accepts decimal and 0x numbers with any run of u and l suffixes. A leading zero does not mean
// octal: "010" is 10.
uint32_t parse_number(std::string_view word, const std::string& file, int line) {
    size_t end = word.size();
    while (end > 0 && (word[end - 1] == 'u' || word[end - 1] == 'U' || word[end - 1] == 'l' ||
                       word[end - 1] == 'L'))
        --end;
    std::string_view digits = word.substr(0, end);
    int base = 10;
    // Needs a digit after the prefix. A bare "0x" stays decimal and then fails on its 'x'.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    if (digits.empty())
        throw CompileError(file, line, "bad number '" + std::string(word) + "'");
    uint64_t value = 0;
    for (char c : digits) {
        int d = digit_value(c);
        if (d >= base)
            throw CompileError(file, line, "bad number '" + std::string(word) + "'");
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        // Checked after each digit, so value is at most 0xFFFFFFFF before the next step and the
        // 64-bit product cannot overflow, however long the number is.
        if (value > 0xFFFFFFFFu)
            throw CompileError(file, line, "number '" + std::string(word) + "' is too large");
    }
    return static_cast<uint32_t>(value);
}

} // namespace

// Only the token's side is folded to upper case, so word must be given in capitals: the token
// "Dialog" matches "DIALOG", but nothing matches "Dialog".
bool Token::is_keyword(std::string_view word) const {
    if (kind != TokenKind::Identifier || text.size() != word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char a = text[i];
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 'a' + 'A');
        if (a != word[i])
            return false;
    }
    return true;
}

std::string Token::describe() const {
    switch (kind) {
    case TokenKind::Number:
        return "number " + std::to_string(number);
    case TokenKind::String:
        return "string \"" + text + "\"";
    case TokenKind::Identifier:
    case TokenKind::Punct:
        return "'" + text + "'";
    case TokenKind::End:
        break;
    }
    return "end of file";
}

// No End token is appended, and out is not cleared, so several calls can build up one list.
void lex(std::string_view text, const std::string& file, int first_line, std::vector<Token>& out) {
    int line = first_line;
    size_t i = 0;
    // Captures line by reference, so a token gets the line the scan has reached at the moment it
    // is made.
    auto make = [&](TokenKind kind) {
        Token token;
        token.kind = kind;
        token.file = file;
        token.line = line;
        return token;
    };
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            // Stops in front of the newline, leaving it for the main loop to count.
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            // Kept because line moves on inside the comment, while the error should point to where
            // it opened.
            int start_line = line;
            i += 2;
            while (i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/')) {
                if (text[i] == '\n')
                    ++line;
                ++i;
            }
            if (i + 1 >= text.size())
                throw CompileError(file, start_line, "comment is not closed");
            i += 2;
        } else if (c >= '0' && c <= '9') {
            size_t start = i;
            // Takes letters along with the digits, so "12ab" is one bad number and not the number
            // 12 followed by a name.
            while (i < text.size() && is_ident_char(text[i]))
                ++i;
            Token token = make(TokenKind::Number);
            token.text = std::string(text.substr(start, i - start));
            token.number = parse_number(token.text, file, line);
            out.push_back(std::move(token));
        } else if (is_ident_start(c)) {
            size_t start = i;
            while (i < text.size() && is_ident_char(text[i]))
                ++i;
            Token token = make(TokenKind::Identifier);
            token.text = std::string(text.substr(start, i - start));
            out.push_back(std::move(token));
        } else if (c == '"') {
            Token token = make(TokenKind::String);
            ++i;
            for (;;) {
                // A string cannot span lines, so line needs no counting in this loop.
                if (i >= text.size() || text[i] == '\n')
                    throw CompileError(file, line, "string is not closed on its line");
                char s = text[i];
                if (s == '"') {
                    // A doubled quote stands for one quote: "a""b" gives a"b. This has to be
                    // tested before the quote is taken as the end.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        token.text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (s != '\\') {
                    token.text += s;
                    ++i;
                    continue;
                }
                // A backslash at the very end of the text yields '\0', which falls into the
                // default case. There, a newline or '\0' is left out of the message.
                char e = i + 1 < text.size() ? text[i + 1] : '\0';
                switch (e) {
                case 'n':
                    token.text += '\n';
                    break;
                case 'r':
                    token.text += '\r';
                    break;
                case 't':
                    token.text += '\t';
                    break;
                case '"':
                    token.text += '"';
                    break;
                case '\\':
                    token.text += '\\';
                    break;
                default:
                    throw CompileError(
                        file, line,
                        std::string("unknown escape '\\") +
                            (e == '\n' || e == '\0' ? std::string() : std::string(1, e)) +
                            "' in string (write \\\\ for a backslash)");
                }
                i += 2;
            }
            out.push_back(std::move(token));
        } else if (std::string_view(",|&+-*~(){}").find(c) != std::string_view::npos) {
            // A minus sign is a token of its own, so "-5" comes out as punctuation and the number
            // 5.
            Token token = make(TokenKind::Punct);
            token.text = std::string(1, c);
            out.push_back(std::move(token));
            ++i;
        } else {
            size_t len = 1;
            auto u = static_cast<unsigned char>(c);
            // Takes the length of a UTF-8 character from its lead byte, so that the message shows
            // it whole: 0xC3 starts two bytes, 0xE2 three. substr shortens the piece if the text
            // ends first.
            if (u >= 0xC0)
                len = u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : 2;
            throw CompileError(file, line,
                               "unexpected character '" + std::string(text.substr(i, len)) + "'");
        }
    }
}

} // namespace rc::compiler
