// A bounds-checked cursor over compiled resource data: every read past the end fails the
// reader for good, so a parser checks ok() once at the end instead of after every field.
#pragma once

#include "rc/format/blob_format.h"
#include "rc/format/resource_id.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace rc {

class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> data) : m_data(data) {}

    bool ok() const { return m_ok; }
    bool at_end() const { return m_pos == m_data.size(); }
    size_t remaining() const { return m_data.size() - m_pos; }

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    int16_t i16() { return static_cast<int16_t>(u16()); }
    std::span<const uint8_t> bytes(size_t count);
    std::string text();
    // An ident that may be absent; a malformed kind fails the reader.
    std::optional<ResourceId> ident();

    void fail() { m_ok = false; }

  private:
    bool need(size_t count);

    std::span<const uint8_t> m_data;
    size_t m_pos = 0;
    bool m_ok = true;
};

} // namespace rc
