/*
 * Evaluates numeric expressions by recursive descent straight from the token cursor. Each level
 * calls the next tighter one: '|', then '&', then '+' and '-', then '*', then signs, parentheses
 * and names. A name leads to macro_value, which lexes the macro's body and evaluates it with the
 * same evaluator, so the depth count and the set of names being expanded span nested macros.
 */
#include "rc/compiler/expression.h"

#include "rc/compiler/compile_error.h"

#include <optional>

namespace rc::compiler {

// Looking past the end gives the last token, which must be End.
const Token& TokenCursor::peek(size_t ahead) const {
    size_t index = m_pos + ahead;
    return index < m_tokens.size() ? m_tokens[index] : m_tokens.back();
}

// The position never passes the last token, so End is returned again and again.
const Token& TokenCursor::next() {
    const Token& token = peek();
    if (m_pos + 1 < m_tokens.size())
        ++m_pos;
    else
        m_pos = m_tokens.size() - 1;
    return token;
}

bool TokenCursor::accept_punct(char c) {
    if (!peek().is_punct(c))
        return false;
    next();
    return true;
}

bool TokenCursor::accept_keyword(std::string_view word) {
    if (!peek().is_keyword(word))
        return false;
    next();
    return true;
}

// NOT needs no test of its own, being an identifier to the lexer.
bool ExpressionEvaluator::starts_expression(const Token& token) {
    return token.kind == TokenKind::Number || token.kind == TokenKind::Identifier ||
           token.is_punct('(') || token.is_punct('-') || token.is_punct('~');
}

int64_t ExpressionEvaluator::evaluate(TokenCursor& in, int64_t base) {
    return or_expression(in, base);
}

// Works from left to right on base: from 0x50010000, "NOT 0x10000000 | 2" gives 0x40010002.
int64_t ExpressionEvaluator::or_expression(TokenCursor& in, int64_t base) {
    int64_t value = base;
    do {
        bool clear = in.accept_keyword("NOT");
        int64_t term = and_expression(in);
        value = clear ? (value & ~term) : (value | term);
    } while (in.accept_punct('|'));
    return value;
}

// Binds tighter than '|': 1 | 6 & 3 is 1 | 2, which is 3.
int64_t ExpressionEvaluator::and_expression(TokenCursor& in) {
    int64_t value = additive(in);
    while (in.accept_punct('&'))
        value &= additive(in);
    return value;
}

// Groups from the left: 10 - 3 - 2 is 5.
int64_t ExpressionEvaluator::additive(TokenCursor& in) {
    int64_t value = multiplicative(in);
    for (;;) {
        if (in.accept_punct('+'))
            value += multiplicative(in);
        else if (in.accept_punct('-'))
            value -= multiplicative(in);
        else
            return value;
    }
}

int64_t ExpressionEvaluator::multiplicative(TokenCursor& in) {
    int64_t value = unary(in);
    while (in.peek().is_punct('*')) {
        const Token& times = in.next();
        // No value of a script needs more than 32 bits; a product beyond them is a mistake.
        constexpr int64_t kLimit = 0xFFFFFFFF;
        // The builtin catches products that overflow 64 bits; the comparisons catch those that fit
        // there but exceed 32.
        if (__builtin_mul_overflow(value, unary(in), &value) || value > kLimit || value < -kLimit)
            throw CompileError(times.file, times.line, "a product is larger than 32 bits");
    }
    return value;
}

int64_t ExpressionEvaluator::unary(TokenCursor& in) {
    // Parentheses, signs and names inside names recurse; a script never needs many.
    constexpr int kMaxDepth = 200;
    // Counts down again on every way out, exceptions included.
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(m_depth);
    const Token& token = in.next();
    if (m_depth > kMaxDepth)
        throw CompileError(token.file, token.line, "expression nests too deeply");
    if (token.is_punct('-'))
        return -unary(in);
    // Masked to 32 bits, so ~0 is 0xFFFFFFFF and not -1.
    if (token.is_punct('~'))
        return ~unary(in) & 0xFFFFFFFF;
    if (token.is_punct('(')) {
        // Parentheses start from 0, not from the base of the outer expression.
        int64_t value = or_expression(in, 0);
        if (!in.accept_punct(')'))
            throw CompileError(in.peek().file, in.peek().line,
                               "expected ')' but found " + in.peek().describe());
        return value;
    }
    if (token.kind == TokenKind::Number)
        return token.number;
    if (token.kind == TokenKind::Identifier) {
        if (token.is_keyword("NOT"))
            throw CompileError(token.file, token.line, "NOT may only begin a term of '|'");
        auto value = macro_value(token);
        if (!value)
            throw CompileError(token.file, token.line, "unknown name '" + token.text + "'");
        return *value;
    }
    throw CompileError(token.file, token.line, "expected a number but found " + token.describe());
}

std::optional<int64_t> ExpressionEvaluator::macro_value(const Token& name) {
    auto it = m_macros.find(name.text);
    if (it == m_macros.end())
        return std::nullopt;
    const Macro& macro = it->second;
    if (macro.function_like)
        throw CompileError(name.file, name.line,
                           "'" + name.text + "' takes arguments and cannot be used here");
    // Catches circles through other names too, as when A uses B and B uses A.
    if (m_expanding.contains(name.text))
        throw CompileError(macro.file, macro.line, "'" + name.text + "' is defined by itself");
    // The body is evaluated as a unit and not pasted in as text: with "#define A 1+2", A*2 is 6,
    // not 5.
    std::vector<Token> tokens;
    lex(macro.body, macro.file, macro.line, tokens);
    Token end;
    end.file = macro.file;
    end.line = macro.line;
    tokens.push_back(end);
    // Only the added End is there, so the body held no tokens.
    if (tokens.size() == 1)
        throw CompileError(name.file, name.line, "'" + name.text + "' is defined without a value");
    m_expanding.insert(name.text);
    TokenCursor in(tokens);
    int64_t value = or_expression(in, 0);
    m_expanding.erase(name.text);
    // A body such as "1 2" stops after the 1 and is refused here.
    if (in.peek().kind != TokenKind::End)
        throw CompileError(macro.file, macro.line,
                           "the value of '" + name.text + "' is not a number expression");
    return value;
}

} // namespace rc::compiler
