// Splits one line of a script into its words and quoted texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace script {

struct Token {
    enum class Kind {
        Word, // a bare word: no escapes, ends at a space
        Text, // a double-quoted text, escapes \" \\ \n \t resolved
    };
    Kind kind = Kind::Word;
    std::string value;
    bool operator==(const Token&) const = default;
};

struct LineTokens {
    std::vector<Token> tokens;
    std::string source; // the line without its comment and surrounding blanks
    std::string error;  // empty when the line is well formed
};

// Words and texts are separated by spaces or tabs; a '#' where a word could begin starts a
// comment that runs to the end of the line.
LineTokens tokenize_line(std::string_view line);

} // namespace script
