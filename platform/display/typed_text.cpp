/*
 * Converts UTF-8 to cp1252 one code point at a time; each step adds one byte to the result or one
 * to the dropped count.
 */
#include "display/typed_text.h"

#include "base/codepage.h"

#include <optional>

namespace display {

namespace {

// The code point that starts text, and its length in bytes; nothing for a byte that does not
// start a valid sequence (which then counts as one byte).
std::optional<char32_t> next_code_point(std::string_view text, size_t* length) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads without a size check, so text must not be empty; the loop in typed_text ensures that.
    const unsigned char lead = byte(0);
    *length = 1;
    if (lead < 0x80)
        return lead;
    size_t extra = 0;
    char32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (text.size() <= extra)
        return std::nullopt;
    for (size_t i = 1; i <= extra; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return std::nullopt;
        // For é, C3 A9: 0x03 shifted left by 6, or 0x29, gives 0xE9.
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // Indexed by extra, to refuse overlong forms: C0 80 decodes to 0, below 0x80.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    *length = extra + 1;
    return value;
}

} // namespace

TypedText typed_text(std::string_view utf8) {
    TypedText typed;
    while (!utf8.empty()) {
        size_t length = 1;
        const auto code_point = next_code_point(utf8, &length);
        // A failure leaves length at 1, so decoding resumes at the next byte: a lone E2 82 counts
        // as two dropped.
        utf8.remove_prefix(length);
        const auto byte = code_point ? codepage::from_unicode(*code_point) : std::nullopt;
        if (byte)
            typed.cp1252.push_back(static_cast<char>(*byte));
        else
            ++typed.dropped;
    }
    return typed;
}

} // namespace display
