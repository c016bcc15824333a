// Decimal numbers as the command language and the group files write them.
#pragma once

#include <optional>
#include <string_view>

namespace shell {

// An optional sign and one or more digits, within [low, high]; none for anything else.
inline std::optional<int> parse_decimal(std::string_view text, int low, int high) {
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        if (value > 10000000) {
            return std::nullopt;
        }
    }
    value = negative ? -value : value;
    if (value < low || value > high) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

} // namespace shell
