// Text a person typed or pasted on the host, in the session's code page: a character that
// cp1252 lacks cannot be typed on Windows either, so it is dropped, and counted so that the
// front-end can answer each with a beep instead of losing it without a word.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace display {

struct TypedText {
    std::string cp1252;
    size_t dropped = 0; // characters without a cp1252 byte, and bytes that are not UTF-8
};

TypedText typed_text(std::string_view utf8);

} // namespace display
