/*
 * Converts text between Windows code page 1252 and UTF-8. Towards UTF-8, each byte becomes a code
 * point and is then encoded; on the way back, one code point at a time is decoded and its byte
 * looked up. One table for 0x80 to 0x9F serves both directions, since other bytes equal their code
 * points. The two converters from UTF-8 differ in handling what has no byte: one refuses the whole
 * text, the other leaves that part out. No state is kept between calls.
 */
#include "base/codepage.h"

#include <array>

namespace codepage {

namespace {

// 0x80 to 0x9F; the other bytes are Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The size of the code point decides the length: 0x20AC takes three bytes, E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

char32_t to_unicode(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

std::optional<unsigned char> from_unicode(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<unsigned char>(cp);
    // The index found gives the byte: 0x0160 is entry 10, so it becomes 0x8A. Table entries equal
    // to their own byte, such as 0x81, let every byte survive the round trip.
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == cp)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

std::string cp1252_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        append_utf8(out, to_unicode(static_cast<unsigned char>(c)));
    return out;
}

namespace {

// The code point that starts at text[i], with i moved past it; nothing when the bytes there
// are no UTF-8 (i has then moved past at least the first of them).
std::optional<char32_t> decode_utf8(std::string_view text, size_t& i) {
    auto byte = static_cast<unsigned char>(text[i]);
    char32_t cp = 0;
    int extra = 0;
    if (byte < 0x80) {
        cp = byte;
    } else if ((byte & 0xE0) == 0xC0) {
        cp = byte & 0x1F;
        extra = 1;
    } else if ((byte & 0xF0) == 0xE0) {
        cp = byte & 0x0F;
        extra = 2;
    } else if ((byte & 0xF8) == 0xF0) {
        cp = byte & 0x07;
        extra = 3;
    } else {
        extra = -1;
    }
    ++i;
    // The length is checked before any following byte is read, so a sequence cut off by the end of
    // the text is refused without reading beyond it.
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) <= text.size();
    for (int k = 0; ok && k < extra; ++k, ++i) {
        auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
            ok = false;
        else
            cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms are refused: each length has its smallest code point.
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // For example, C1 81 would decode to 0x41, which is below the two-byte minimum of 0x80.
    if (ok && extra > 0 && cp < kMinimum[extra])
        ok = false;
    if (!ok)
        return std::nullopt;
    return cp;
}

} // namespace

// Broken UTF-8 and characters without a byte both end the conversion with no result. bad_offset
// then receives the byte offset where the sequence starts; on success it is not written.
std::optional<std::string> utf8_to_cp1252(std::string_view text, size_t* bad_offset) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t start = i;
        std::optional<unsigned char> mapped;
        if (std::optional<char32_t> cp = decode_utf8(text, i))
            mapped = from_unicode(*cp);
        if (!mapped) {
            if (bad_offset)
                *bad_offset = start;
            return std::nullopt;
        }
        out += static_cast<char>(*mapped);
    }
    return out;
}

// A valid character without a byte is dropped whole. In the bytes E2 41 the first is dropped as
// broken and the "A" is kept.
std::string utf8_to_cp1252_dropping(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t start = i;
        std::optional<char32_t> cp = decode_utf8(text, i);
        if (!cp) {
            // A broken sequence loses its first byte only; what follows is read afresh.
            i = start + 1;
            continue;
        }
        if (std::optional<unsigned char> mapped = from_unicode(*cp))
            out += static_cast<char>(*mapped);
    }
    return out;
}

} // namespace codepage
