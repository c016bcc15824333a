/*
 * Turns a script and the files it includes into one flat list of tokens, in reading order. Plain
 * text gathers line by line in a chunk for the lexer, and a directive first flushes that chunk, so
 * that tokens before an #include stand ahead of those it brings in. Included files come back
 * through the same reading path and share the token list, the macro table and the stack of
 * conditions, so a #define made in a header holds for the rest of the script. Errors leave as
 * CompileError, and the list is handed over once reading is done.
 */
#include "rc/compiler/preprocessor.h"

#include "rc/compiler/compile_error.h"

#include <fstream>
#include <sstream>

namespace rc::compiler {

namespace {

constexpr int kMaxIncludeDepth = 32;

// A CR counts as blank, so directives from files with CR LF line ends compare equal to plain
// names. Text that is all blank gives an empty string.
std::string trim(std::string_view text) {
    size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string_view::npos)
        return {};
    size_t end = text.find_last_not_of(" \t\r");
    return std::string(text.substr(start, end - start + 1));
}

// Scans one line for comment state, skipping strings, so that a '#' inside a block comment is
// never taken for a directive. Returns the line with its comments removed.
std::string strip_comments(std::string_view line, bool& in_block) {
    std::string out;
    size_t i = 0;
    while (i < line.size()) {
        if (in_block) {
            size_t close = line.find("*/", i);
            if (close == std::string_view::npos)
                return out;
            in_block = false;
            out += ' ';
            i = close + 2;
        } else if (line.compare(i, 2, "//") == 0) {
            return out;
        } else if (line.compare(i, 2, "/*") == 0) {
            in_block = true;
            i += 2;
        } else if (line[i] == '"') {
            size_t j = i + 1;
            while (j < line.size() && line[j] != '"') {
                if (line[j] == '\\' && j + 1 < line.size())
                    ++j;
                ++j;
            }
            j = std::min(j + 1, line.size());
            out.append(line.substr(i, j - i));
            i = j;
        } else {
            out += line[i++];
        }
    }
    return out;
}

bool is_ident_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

void Preprocessor::read_file(const std::filesystem::path& path, const std::string& shown,
                             bool header_only) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw CompileError(shown, 1, "cannot read the file");
    std::stringstream content;
    content << file.rdbuf();
    read_text(content.str(), path, shown, header_only);
}

void Preprocessor::read_text(std::string text, const std::filesystem::path& path,
                             const std::string& shown, bool header_only) {
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    m_files_read.push_back(path);
    m_paths[shown] = path;

    // The stack may already hold the open conditions of the including files. Only those opened in
    // this text have to be closed by its end.
    size_t conditions_at_start = m_conditions.size();
    bool in_block = false;
    std::string chunk;
    int chunk_line = 1;
    // Must run before anything else appends to m_tokens or moves chunk_line, since the chunk is
    // lexed as one piece that starts at chunk_line.
    auto flush = [&] {
        if (!chunk.empty())
            lex(chunk, shown, chunk_line, m_tokens);
        chunk.clear();
    };

    int line_number = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_number;
        // Messages about a directive name the line it starts on, even when continuation lines move
        // line_number on.
        int first_line = line_number;

        bool was_in_block = in_block;
        size_t first = line.find_first_not_of(" \t");
        if (!was_in_block && first != std::string::npos && line[first] == '#') {
            // A directive, with its continuation lines.
            while (!line.empty() && (line.back() == '\r'))
                line.pop_back();
            // Joins the next line on while this one ends in a backslash. The CR is taken off each
            // part first, because in a CR LF file it would stand after the backslash and hide it.
            while (!line.empty() && line.back() == '\\' && pos < text.size()) {
                line.pop_back();
                size_t next_end = text.find('\n', pos);
                if (next_end == std::string::npos)
                    next_end = text.size();
                line += text.substr(pos, next_end - pos);
                while (!line.empty() && line.back() == '\r')
                    line.pop_back();
                pos = next_end + 1;
                ++line_number;
            }
            std::string stripped = strip_comments(line, in_block);
            flush();
            chunk_line = line_number + 1;
            // The trimmed text begins with '#', which substr drops. The directive's name may still
            // have blanks before it, as in "#  define".
            directive(trim(stripped).substr(1), path, shown, first_line, header_only);
            continue;
        }
        // Called only for its effect on in_block, which has to be followed through skipped text
        // and header text too. The chunk gets the line as written, comments included.
        strip_comments(line, in_block);
        if (active() && !header_only) {
            if (chunk.empty())
                chunk_line = first_line;
            chunk += line;
            chunk += '\n';
        } else {
            flush();
            chunk_line = line_number + 1;
        }
    }
    flush();
    // The line reported is that of the innermost condition still open.
    if (m_conditions.size() > conditions_at_start)
        throw CompileError(shown, m_conditions.back().line, "#if without #endif");
}

std::vector<Token> Preprocessor::finish_tokens() {
    Token end;
    if (!m_tokens.empty()) {
        // The End token borrows the place of the last real token, so that an error about a script
        // that stops too soon still names a file and a line.
        end.file = m_tokens.back().file;
        end.line = m_tokens.back().line;
    }
    std::vector<Token> out = std::move(m_tokens);
    out.push_back(end);
    m_tokens.clear();
    return out;
}

void Preprocessor::directive(const std::string& text, const std::filesystem::path& path,
                             const std::string& shown, int line, bool header_only) {
    std::string body = trim(text);
    size_t name_end = 0;
    while (name_end < body.size() && is_ident_char(body[name_end]))
        ++name_end;
    std::string name = body.substr(0, name_end);
    std::string rest = trim(std::string_view(body).substr(name_end));

    // Conditionals are handled before the test for skipped text, so that an #if inside a skipped
    // part still pairs with its own #endif. Its condition is not evaluated there, so it can raise
    // no error.
    if (name == "ifdef" || name == "ifndef" || name == "if") {
        bool value = false;
        if (active()) {
            if (name == "if")
                value = evaluate_condition(rest, shown, line);
            else
                value = m_macros.contains(rest) == (name == "ifdef");
        }
        // Both calls of active() look at the enclosing condition, as the new one is not on the
        // stack yet.
        m_conditions.push_back(Condition{active(), active() && value, value, false, line});
        return;
    }
    if (name == "elif") {
        if (m_conditions.empty() || m_conditions.back().seen_else)
            throw CompileError(shown, line, "#elif without #if");
        Condition& c = m_conditions.back();
        // The expression is evaluated only while no earlier branch was taken. With "#if 0", "#elif
        // 1", "#else", the #elif sets active and taken, and the #else then finds taken set and
        // stays off.
        bool value = c.parent_active && !c.taken && evaluate_condition(rest, shown, line);
        c.active = value;
        c.taken = c.taken || value;
        return;
    }
    if (name == "else") {
        if (m_conditions.empty() || m_conditions.back().seen_else)
            throw CompileError(shown, line, "#else without #if");
        Condition& c = m_conditions.back();
        // With parent_active false, no branch can switch on, whatever its own condition says.
        c.active = c.parent_active && !c.taken;
        c.taken = true;
        c.seen_else = true;
        return;
    }
    if (name == "endif") {
        if (m_conditions.empty())
            throw CompileError(shown, line, "#endif without #if");
        m_conditions.pop_back();
        return;
    }
    if (!active())
        return;

    if (name == "define") {
        size_t macro_end = 0;
        while (macro_end < rest.size() && is_ident_char(rest[macro_end]))
            ++macro_end;
        if (macro_end == 0)
            throw CompileError(shown, line, "#define needs a name");
        Macro macro;
        macro.file = shown;
        macro.line = line;
        // Only a '(' that touches the name makes a macro function-like. "A (1)" is a plain macro
        // with the body "(1)", while "F(x) x" is function-like and keeps its parameter list in the
        // body: "(x) x".
        macro.function_like = macro_end < rest.size() && rest[macro_end] == '(';
        macro.body = trim(std::string_view(rest).substr(macro_end));
        // A second #define of a name replaces the first without a message.
        m_macros[rest.substr(0, macro_end)] = macro;
    } else if (name == "undef") {
        m_macros.erase(rest);
    } else if (name == "include") {
        include(rest, path, shown, line, header_only);
    } else if (name == "pragma") {
        if (rest == "once")
            m_once.insert(std::filesystem::weakly_canonical(path));
    } else if (name == "error") {
        throw CompileError(shown, line, "#error " + rest);
    } else if (!header_only) {
        // Only script text is held to the known directives; in a header, others are passed over.
        throw CompileError(shown, line, "unknown directive '#" + name + "'");
    }
}

void Preprocessor::include(const std::string& argument, const std::filesystem::path& path,
                           const std::string& shown, int line, bool header_only) {
    // The size test comes first so that a lone quote is not taken for both the opening and the
    // closing one.
    if (argument.size() < 2 || !((argument.front() == '"' && argument.back() == '"') ||
                                 (argument.front() == '<' && argument.back() == '>')))
        throw CompileError(shown, line, "#include needs a file name in quotes or <>");
    std::string name = argument.substr(1, argument.size() - 2);
    // Each place to look, with the name that messages give a file found there.
    std::vector<std::pair<std::filesystem::path, std::string>> candidates;
    // A quoted name is looked for beside the including file, then as written, then in the system
    // directories; a name in <> only in the last. The first regular file wins.
    if (argument.front() == '"') {
        candidates.emplace_back(
            path.parent_path() / name,
            (std::filesystem::path(shown).parent_path() / name).lexically_normal().string());
        candidates.emplace_back(name, name);
    }
    for (const auto& dir : m_system_dirs)
        candidates.emplace_back(dir / name, (dir / name).lexically_normal().string());
    std::filesystem::path found;
    std::string shown_name;
    for (const auto& [candidate, candidate_shown] : candidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) {
            found = candidate.lexically_normal();
            shown_name = candidate_shown;
            break;
        }
    }
    if (found.empty()) {
        // A C header may include the C++ library's headers, which mean nothing here.
        if (header_only && argument.front() == '<')
            return;
        throw CompileError(shown, line, "cannot find included file '" + name + "'");
    }
    if (m_once.contains(std::filesystem::weakly_canonical(found)))
        return;
    // The script itself is at depth 0, so a chain of 32 includes passes and one more is an error.
    // This also ends a file that includes itself.
    if (m_depth >= kMaxIncludeDepth)
        throw CompileError(shown, line, "includes nest too deeply");
    auto ext = found.extension().string();
    // Header mode is inherited: whatever a header includes gives only its directives as well,
    // whatever its extension.
    bool header = header_only || ext == ".h" || ext == ".hpp";
    ++m_depth;
    read_file(found, shown_name, header);
    --m_depth;
}

bool Preprocessor::evaluate_condition(const std::string& text, const std::string& shown, int line) {
    // Names are settled before evaluation. "defined" has to be answered here, while its operand is
    // still a name and not the macro's value: "defined(X)" becomes the single number 1 or 0.
    std::vector<Token> raw;
    lex(text, shown, line, raw);
    std::vector<Token> tokens;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i].kind == TokenKind::Identifier && raw[i].text == "defined") {
            size_t at = i + 1;
            bool paren = at < raw.size() && raw[at].is_punct('(');
            if (paren)
                ++at;
            if (at >= raw.size() || raw[at].kind != TokenKind::Identifier)
                throw CompileError(shown, line, "defined needs a name");
            Token value = raw[at];
            value.kind = TokenKind::Number;
            value.number = m_macros.contains(raw[at].text) ? 1 : 0;
            tokens.push_back(value);
            i = at;
            if (paren) {
                if (i + 1 >= raw.size() || !raw[i + 1].is_punct(')'))
                    throw CompileError(shown, line, "expected ')' after defined(NAME");
                ++i;
            }
        } else if (raw[i].kind == TokenKind::Identifier && !m_macros.contains(raw[i].text)) {
            // A name that is no macro counts as 0, as in C. Macro names stay as they are for the
            // evaluator to look up.
            Token zero = raw[i];
            zero.kind = TokenKind::Number;
            zero.number = 0;
            tokens.push_back(zero);
        } else {
            tokens.push_back(raw[i]);
        }
    }
    Token end;
    end.file = shown;
    end.line = line;
    tokens.push_back(end);
    TokenCursor in(tokens);
    ExpressionEvaluator evaluator(m_macros);
    int64_t value = evaluator.evaluate(in);
    // The evaluator stops where the expression ends, so anything left before the End token is an
    // error.
    if (in.peek().kind != TokenKind::End)
        throw CompileError(shown, line, "unexpected " + in.peek().describe() + " in #if");
    return value != 0;
}

} // namespace rc::compiler
