/*
 * Builds resource ids from Win16-style pointers and gives them a total order, so that they can
 * serve as map keys. Equality in the class is defined through this order, so the two cannot
 * disagree.
 */
#include "rc/format/resource_id.h"

#include <algorithm>
#include <cstdint>

namespace rc {

namespace {

char fold(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

ResourceId ResourceId::from_win16(const char* name_or_number) {
    auto value = reinterpret_cast<uintptr_t>(name_or_number);
    // A null pointer also lands here and becomes the number 0. Larger values are read as a
    // NUL-terminated string.
    if (value <= 0xFFFFu)
        return ResourceId(static_cast<uint16_t>(value));
    std::string_view text(name_or_number);
    // Six characters leave room for five digits: "#65535" becomes a number, while "#65536" and a
    // lone "#" stay texts.
    if (text.size() > 1 && text.size() <= 6 && text[0] == '#') {
        uint32_t number = 0;
        bool digits = true;
        for (char c : text.substr(1)) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            number = number * 10 + static_cast<uint32_t>(c - '0');
        }
        if (digits && number <= 0xFFFFu)
            return ResourceId(static_cast<uint16_t>(number));
    }
    return ResourceId(std::string(text));
}

std::strong_ordering ResourceId::operator<=>(const ResourceId& other) const {
    if (m_is_number != other.m_is_number)
        return m_is_number ? std::strong_ordering::less : std::strong_ordering::greater;
    if (m_is_number)
        return m_number <=> other.m_number;
    size_t common = std::min(m_name.size(), other.m_name.size());
    for (size_t i = 0; i < common; ++i) {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII whether or not char is
        // signed.
        auto a = static_cast<unsigned char>(fold(m_name[i]));
        auto b = static_cast<unsigned char>(fold(other.m_name[i]));
        if (a != b)
            return a <=> b;
    }
    return m_name.size() <=> other.m_name.size();
}

std::string ResourceId::to_string() const {
    return m_is_number ? std::to_string(m_number) : "\"" + m_name + "\"";
}

} // namespace rc
