/*
 * Reads little-endian fields from a byte span. The reads all rest on need(), which either grants
 * the bytes or fails the reader; a refused read gives zero or an empty value.
 */
#include "rc/byte_reader.h"

namespace rc {

bool ByteReader::need(size_t count) {
    if (!m_ok || remaining() < count) {
        m_ok = false;
        return false;
    }
    return true;
}

uint8_t ByteReader::u8() {
    if (!need(1))
        return 0;
    return m_data[m_pos++];
}

uint16_t ByteReader::u16() {
    if (!need(2))
        return 0;
    uint16_t value = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
    m_pos += 2;
    return value;
}

// A cut between the halves returns the low half, with ok() false.
uint32_t ByteReader::u32() {
    uint32_t low = u16();
    uint32_t high = u16();
    return low | (high << 16);
}

std::span<const uint8_t> ByteReader::bytes(size_t count) {
    if (!need(count))
        return {};
    auto out = m_data.subspan(m_pos, count);
    m_pos += count;
    return out;
}

std::string ByteReader::text() {
    uint16_t length = u16();
    auto raw = bytes(length);
    return std::string(raw.begin(), raw.end());
}

// Nothing comes back both for an absent ident and for a failure; ok() tells them apart.
std::optional<ResourceId> ByteReader::ident() {
    switch (static_cast<format::IdentKind>(u8())) {
    case format::IdentKind::None:
        return std::nullopt;
    case format::IdentKind::Number:
        return ResourceId(u16());
    case format::IdentKind::Name:
        return ResourceId(text());
    }
    fail();
    return std::nullopt;
}

} // namespace rc
