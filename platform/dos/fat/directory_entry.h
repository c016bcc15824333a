// One 32-byte directory entry as it lies on the disk, and the 8.3 names it holds. Entries
// are kept as their raw bytes, so that rewriting one field keeps every byte another system
// put in the others (creation times, case flags).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dos::fat {

// The 11 name bytes: the base padded with blanks to 8, the extension to 3.
using ShortName = std::array<uint8_t, 11>;

// The name as a directory entry stores it: upper case, a leading 0xE5 kept as 0x05 only when
// stored. Nothing for "." and ".." and for a name that is no valid 8.3 name as written.
std::optional<ShortName> short_name_of(std::string_view name);
// "NAME.EXT" (no dot without an extension), as DOS shows it.
std::string display_name(const ShortName& name);
// The checksum that ties long-name entries to their short entry.
uint8_t long_name_checksum(const ShortName& name);

namespace entry_attr {
constexpr uint8_t read_only = 0x01;
constexpr uint8_t hidden = 0x02;
constexpr uint8_t system = 0x04;
constexpr uint8_t volume = 0x08;
constexpr uint8_t directory = 0x10;
constexpr uint8_t archive = 0x20;
constexpr uint8_t long_name = 0x0F; // all four low bits: a piece of a long name
} // namespace entry_attr

class DirectoryEntry {
  public:
    static constexpr uint8_t end_marker = 0x00; // this and every later slot are unused
    static constexpr uint8_t deleted_marker = 0xE5;

    DirectoryEntry() { m_bytes.fill(0); }
    explicit DirectoryEntry(const uint8_t* bytes);
    // A new entry for a file or folder of that name.
    static DirectoryEntry make(const ShortName& name, uint8_t attributes, uint16_t dos_date,
                               uint16_t dos_time);

    bool is_end() const { return m_bytes[0] == end_marker; }
    bool is_deleted() const { return m_bytes[0] == deleted_marker; }
    bool is_free() const { return is_end() || is_deleted(); }
    bool is_long_name() const {
        return (m_bytes[11] & 0x3F) == entry_attr::long_name && !is_free();
    }
    bool is_volume_label() const {
        return !is_long_name() && (m_bytes[11] & entry_attr::volume) != 0 && !is_free();
    }
    bool is_dot() const { return m_bytes[0] == '.'; } // "." or ".."
    // A file or folder: in use, neither a long-name piece nor the volume label.
    bool is_file_or_folder() const { return !is_free() && !is_long_name() && !is_volume_label(); }
    bool is_directory() const { return (m_bytes[11] & entry_attr::directory) != 0; }

    ShortName name() const;        // with the 0x05 that stands for a leading 0xE5 turned back
    ShortName folded_name() const; // the same in upper case, as lookups compare names
    void set_name(const ShortName& name);
    uint8_t attributes() const { return m_bytes[11]; }
    void set_attributes(uint8_t attributes) { m_bytes[11] = attributes; }
    uint16_t time() const { return word(22); }
    uint16_t date() const { return word(24); }
    void set_time_and_date(uint16_t dos_date, uint16_t dos_time);
    uint32_t first_cluster() const { return word(26); }
    void set_first_cluster(uint32_t cluster);
    uint32_t size() const;
    void set_size(uint32_t size);
    void mark_deleted() { m_bytes[0] = deleted_marker; }

    // A long-name piece: its checksum of the short name it belongs to.
    uint8_t long_name_checksum_field() const { return m_bytes[13]; }

    const std::array<uint8_t, 32>& bytes() const { return m_bytes; }

  private:
    uint16_t word(size_t at) const {
        return static_cast<uint16_t>(m_bytes[at] | m_bytes[at + 1] << 8);
    }
    void set_word(size_t at, uint32_t value);

    std::array<uint8_t, 32> m_bytes;
};

} // namespace dos::fat
