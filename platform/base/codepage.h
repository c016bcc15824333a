// Conversion between the Windows ANSI code page (cp1252), in which the programs keep their
// texts, and UTF-8, in which the host, the scripts and the trace speak.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace codepage {

// The Unicode code point of a cp1252 byte; the five bytes that cp1252 leaves undefined map to
// the C1 control of the same number, so that every byte survives a round trip.
char32_t to_unicode(unsigned char byte);

// The cp1252 byte of a code point, or nothing when cp1252 has none.
std::optional<unsigned char> from_unicode(char32_t code_point);

std::string cp1252_to_utf8(std::string_view text);

// Nothing when the text is not valid UTF-8 or holds a character that cp1252 lacks; *bad_offset
// then tells the byte offset of the first offending character.
std::optional<std::string> utf8_to_cp1252(std::string_view text, size_t* bad_offset = nullptr);

// The same for text that must be taken whatever it holds (the host's clipboard): a character
// that cp1252 lacks, or a byte that is not UTF-8, is left out.
std::string utf8_to_cp1252_dropping(std::string_view text);

} // namespace codepage
