/*
 * Scans a line once from left to right, skipping blanks and then reading either a quoted text or a
 * bare word, until the line ends or a comment starts. The first mistake sets error and returns at
 * once, with the tokens read so far and an empty source, so callers must test error before using
 * the rest.
 */
#include "app/script/line_tokens.h"

namespace script {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

LineTokens tokenize_line(std::string_view line) {
    LineTokens out;
    size_t i = 0;
    size_t source_end = 0;
    while (true) {
        while (i < line.size() && is_blank(line[i]))
            ++i;
        // This is tested only where a token could begin, so "a#b" stays one word and a # inside
        // quotes is ordinary text.
        if (i == line.size() || line[i] == '#')
            break;
        Token token;
        if (line[i] == '"') {
            token.kind = Token::Kind::Text;
            ++i;
            bool closed = false;
            while (i < line.size() && !closed) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                } else if (c == '\\') {
                    // A backslash as the last character has nothing to escape; leaving the loop
                    // with closed still false reports the missing quote.
                    if (i == line.size())
                        break;
                    char escaped = line[i++];
                    switch (escaped) {
                    case '"':
                        token.value += '"';
                        break;
                    case '\\':
                        token.value += '\\';
                        break;
                    case 'n':
                        token.value += '\n';
                        break;
                    case 't':
                        token.value += '\t';
                        break;
                    default:
                        out.error = "unknown escape \"\\" + std::string(1, escaped) +
                                    "\" in a text (there are \\\" \\\\ \\n \\t)";
                        return out;
                    }
                } else {
                    token.value += c;
                }
            }
            if (!closed) {
                out.error = "the text has no closing quote";
                return out;
            }
            if (i < line.size() && !is_blank(line[i])) {
                out.error = "a space must follow the closing quote of a text";
                return out;
            }
        } else {
            size_t begin = i;
            while (i < line.size() && !is_blank(line[i])) {
                if (line[i] == '"') {
                    out.error = "a quote inside a word; put a space before a text";
                    return out;
                }
                ++i;
            }
            // Backslashes are kept as they are in a bare word, so a DOS path needs no doubling
            // here, while inside quotes it does.
            token.value = line.substr(begin, i - begin);
        }
        source_end = i;
        out.tokens.push_back(std::move(token));
    }
    // The source runs from the first token to the end of the last one, as written: "  key Enter  #
    // go" has source_end 11 and gives "key Enter". A blank line leaves source_end at 0 and the
    // source empty.
    size_t begin = 0;
    while (begin < source_end && is_blank(line[begin]))
        ++begin;
    out.source = line.substr(begin, source_end - begin);
    return out;
}

} // namespace script
