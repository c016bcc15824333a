// Numeric expressions of the script: numbers and #define'd names joined by | & + - * ~, with NOT
// clearing bits from the running value, as the style fields of the script language use it.
#pragma once

#include "rc/compiler/token.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rc::compiler {

struct Macro {
    std::string body;
    std::string file;
    int line = 0;
    bool function_like = false;
};

using MacroTable = std::map<std::string, Macro>;

class TokenCursor {
  public:
    // The tokens must end with an End token.
    explicit TokenCursor(const std::vector<Token>& tokens) : m_tokens(tokens) {}

    const Token& peek(size_t ahead = 0) const;
    const Token& next();
    bool accept_punct(char c);
    bool accept_keyword(std::string_view word);

  private:
    const std::vector<Token>& m_tokens;
    size_t m_pos = 0;
};

class ExpressionEvaluator {
  public:
    explicit ExpressionEvaluator(const MacroTable& macros) : m_macros(macros) {}

    // Whether the token can begin an expression (a number, a name, '(', '-', '~' or NOT).
    static bool starts_expression(const Token& token);

    // Evaluates one expression, starting from base: a plain term is or-ed into the value, a
    // term after NOT is cleared from it. Stops at the first token that cannot continue it.
    int64_t evaluate(TokenCursor& in, int64_t base = 0);

    // The value of a #define'd name, or nothing when the name is not defined.
    std::optional<int64_t> macro_value(const Token& name);

  private:
    int64_t or_expression(TokenCursor& in, int64_t base);
    int64_t and_expression(TokenCursor& in);
    int64_t additive(TokenCursor& in);
    int64_t multiplicative(TokenCursor& in);
    int64_t unary(TokenCursor& in);

    const MacroTable& m_macros;
    std::set<std::string> m_expanding;
    int m_depth = 0;
};

} // namespace rc::compiler
