// The tokens of a resource script after preprocessing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rc::compiler {

enum class TokenKind { Number, String, Identifier, Punct, End };

struct Token {
    TokenKind kind = TokenKind::End;
    // The identifier, the punctuation character, or the string's bytes (UTF-8, escapes done).
    std::string text;
    uint32_t number = 0;
    std::string file;
    int line = 0;

    bool is_punct(char c) const {
        return kind == TokenKind::Punct && text.size() == 1 && text[0] == c;
    }
    // Keywords are matched without regard to case, as the script language always has.
    bool is_keyword(std::string_view word) const;
    std::string describe() const;
};

// Splits script text into tokens. Comments are skipped; a fault throws CompileError.
// first_line is the number of the text's first line in its file.
void lex(std::string_view text, const std::string& file, int first_line, std::vector<Token>& out);

} // namespace rc::compiler
