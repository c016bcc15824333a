// A resource's type or name: a 16-bit number or a text. Texts compare without regard to ASCII
// case, as resource names always have.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace rc {

class ResourceId {
  public:
    ResourceId(uint16_t number) : m_is_number(true), m_number(number) {}
    explicit ResourceId(std::string name) : m_is_number(false), m_name(std::move(name)) {}

    // The Windows form: a pointer whose value fits in 16 bits is a number, else a text. A text
    // of the form "#123" also names the number 123.
    static ResourceId from_win16(const char* name_or_number);

    bool is_number() const { return m_is_number; }
    uint16_t number() const { return m_number; }
    const std::string& name() const { return m_name; }

    // Numbers order before names; names order case-insensitively.
    std::strong_ordering operator<=>(const ResourceId& other) const;
    bool operator==(const ResourceId& other) const { return std::is_eq(*this <=> other); }

    std::string to_string() const;

  private:
    bool m_is_number;
    uint16_t m_number = 0;
    std::string m_name;
};

} // namespace rc
