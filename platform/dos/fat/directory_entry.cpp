/*
 * Converts names between their written form and the 11 stored bytes, and edits the fields of a raw
 * directory entry. Numbers are stored byte by byte, low byte first, so the result does not depend
 * on the host's byte order. A leading 0xE5 is swapped on the way in and out: callers see the real
 * name, while the stored entry is not taken for a deleted one.
 */
#include "dos/fat/directory_entry.h"

#include "dos/dos_name.h"

#include <algorithm>
#include <cstring>

namespace dos::fat {

namespace {

constexpr uint8_t kanji_lead = 0x05; // stands for a first name byte of 0xE5

} // namespace

std::optional<ShortName> short_name_of(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || !is_short_name(name))
        return std::nullopt;
    const std::string upper = upper_ascii(name);
    const size_t dot = upper.find('.');
    const std::string_view base = std::string_view(upper).substr(0, dot);
    const std::string_view ext =
        dot == std::string::npos ? std::string_view() : std::string_view(upper).substr(dot + 1);
    ShortName form;
    form.fill(' ');
    // The copies check no lengths and rely on is_short_name for a base of at most 8 and an
    // extension of at most 3 characters. "readme.md" becomes "README", two blanks, "MD" and one
    // blank.
    std::copy(base.begin(), base.end(), form.begin());
    std::copy(ext.begin(), ext.end(), form.begin() + 8);
    return form;
}

std::string display_name(const ShortName& name) {
    std::string base(reinterpret_cast<const char*>(name.data()), 8);
    std::string ext(reinterpret_cast<const char*>(name.data()) + 8, 3);
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    while (!ext.empty() && ext.back() == ' ')
        ext.pop_back();
    return ext.empty() ? base : base + "." + ext;
}

// Rotates the sum right by one bit and adds the next byte, dropping the carry: 0x01 turns into
// 0x80, and adding 'A' (0x41) gives 0xC1.
uint8_t long_name_checksum(const ShortName& name) {
    uint8_t sum = 0;
    for (uint8_t byte : name)
        sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + byte);
    return sum;
}

DirectoryEntry::DirectoryEntry(const uint8_t* bytes) {
    std::memcpy(m_bytes.data(), bytes, m_bytes.size());
}

DirectoryEntry DirectoryEntry::make(const ShortName& name, uint8_t attributes, uint16_t dos_date,
                                    uint16_t dos_time) {
    // The first cluster and the size stay zero, which describes an empty file that owns no
    // cluster.
    DirectoryEntry entry;
    entry.set_name(name);
    entry.set_attributes(attributes);
    entry.set_time_and_date(dos_date, dos_time);
    return entry;
}

ShortName DirectoryEntry::name() const {
    ShortName name;
    std::memcpy(name.data(), m_bytes.data(), name.size());
    if (name[0] == kanji_lead)
        name[0] = deleted_marker;
    return name;
}

ShortName DirectoryEntry::folded_name() const {
    ShortName folded = name();
    // Only ASCII letters are folded; bytes above 0x7F belong to a code page and stay as they are.
    for (uint8_t& byte : folded)
        if (byte >= 'a' && byte <= 'z')
            byte = static_cast<uint8_t>(byte - ('a' - 'A'));
    return folded;
}

void DirectoryEntry::set_name(const ShortName& name) {
    std::memcpy(m_bytes.data(), name.data(), name.size());
    if (m_bytes[0] == deleted_marker)
        m_bytes[0] = kanji_lead;
}

void DirectoryEntry::set_time_and_date(uint16_t dos_date, uint16_t dos_time) {
    set_word(22, dos_time);
    set_word(24, dos_date);
}

void DirectoryEntry::set_first_cluster(uint32_t cluster) {
    set_word(26, cluster);
    set_word(20, 0); // the high half, which only FAT32 uses
}

uint32_t DirectoryEntry::size() const {
    return uint32_t{word(28)} | uint32_t{word(30)} << 16;
}

void DirectoryEntry::set_size(uint32_t size) {
    set_word(28, size & 0xFFFF);
    set_word(30, size >> 16);
}

void DirectoryEntry::set_word(size_t at, uint32_t value) {
    m_bytes[at] = static_cast<uint8_t>(value);
    m_bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

} // namespace dos::fat
