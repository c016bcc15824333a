// Builds compiled resource data in the blob's byte layout (rc/blob_format.h).
#pragma once

#include "rc/format/blob_format.h"
#include "rc/format/resource_id.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace rc::compiler {

// Appends fields to one growing byte vector, in the layout that ByteReader reads back. Wider
// integers are split down to u8, low byte first, so 0x1234 is stored as 34 12.
class ByteWriter {
  public:
    void u8(uint8_t value) { m_bytes.push_back(value); }
    void u16(uint16_t value) {
        u8(static_cast<uint8_t>(value & 0xFF));
        u8(static_cast<uint8_t>(value >> 8));
    }
    void i16(int16_t value) { u16(static_cast<uint16_t>(value)); }
    void u32(uint32_t value) {
        u16(static_cast<uint16_t>(value & 0xFFFF));
        u16(static_cast<uint16_t>(value >> 16));
    }
    void bytes(std::span<const uint8_t> data) {
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    }
    // The caller keeps texts within 65535 bytes.
    void text(std::string_view value) {
        // The length is cut to 16 bits but the bytes are not, so a longer text would shift
        // whatever follows it.
        u16(static_cast<uint16_t>(value.size()));
        m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    }
    // One kind byte, then nothing, a 16-bit number or a counted text.
    void ident(const std::optional<ResourceId>& id) {
        if (!id) {
            u8(static_cast<uint8_t>(format::IdentKind::None));
        } else if (id->is_number()) {
            u8(static_cast<uint8_t>(format::IdentKind::Number));
            u16(id->number());
        } else {
            u8(static_cast<uint8_t>(format::IdentKind::Name));
            text(id->name());
        }
    }

    const std::vector<uint8_t>& data() const { return m_bytes; }
    // Moves the bytes out, so call it after the last write.
    std::vector<uint8_t> take() { return std::move(m_bytes); }

  private:
    std::vector<uint8_t> m_bytes;
};

} // namespace rc::compiler
