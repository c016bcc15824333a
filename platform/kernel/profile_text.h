// The text-level rules of profile (INI) files, as pure functions on a file's bytes. The
// profile API reads and writes files through the DOS layer and leaves the rest to these.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kernel::profile {

// Section and key names compare without regard to case (ANSI letters) and to the blanks
// around them. Lines end in LF, CR LF or at the end of the file. A line whose first
// non-blank character is ';' is a comment; a line without '=' in a section is no entry.
// The first of two sections (or keys) of the same name is the one that counts.

// The value of a key: blanks around it dropped, then one pair of matching outer quotes
// (single or double). Nothing when the section or the key is missing.
std::optional<std::string> find_value(std::string_view file, std::string_view section,
                                      std::string_view key);
// The key names of a section in file order (as spelt in the file), nothing when the
// section is missing.
std::optional<std::vector<std::string>> key_names(std::string_view file, std::string_view section);
// The section names in file order.
std::vector<std::string> section_names(std::string_view file);

// Editing. Every line that the edit does not concern keeps its bytes; lines written are
// ended by CR LF. A key that exists is rewritten in place, a new one goes after the last
// entry of its section, a new section at the end of the file (after an empty line when
// the file holds anything).
std::string set_value(std::string_view file, std::string_view section, std::string_view key,
                      std::string_view value);
// Nothing when there is no such key (the file stays as it is).
std::optional<std::string> delete_key(std::string_view file, std::string_view section,
                                      std::string_view key);
// The section's header and every line up to the next section go; nothing when there is
// no such section.
std::optional<std::string> delete_section(std::string_view file, std::string_view section);

// A file's text with its sections found once, so that a lookup reads only its own section's
// lines; the same rules as the functions above, which are this applied to a copy of the text.
// Edits change the text as those functions do and find the sections again.
class ParsedProfile {
  public:
    ParsedProfile() = default;
    explicit ParsedProfile(std::string text);

    const std::string& text() const { return m_text; }
    std::optional<std::string> find_value(std::string_view section, std::string_view key) const;
    std::optional<std::vector<std::string>> key_names(std::string_view section) const;
    std::vector<std::string> section_names() const;

    void set_value(std::string_view section, std::string_view key, std::string_view value);
    // False when there is no such key or section: the text stays as it is.
    bool delete_key(std::string_view section, std::string_view key);
    bool delete_section(std::string_view section);

  private:
    struct Section {
        size_t begin = 0;   // the header line
        size_t body = 0;    // the line after it
        size_t name_at = 0; // the name, trimmed, within the text
        size_t name_length = 0;
    };
    void find_sections();
    std::string_view name_of(const Section& section) const {
        return std::string_view(m_text).substr(section.name_at, section.name_length);
    }
    // The first section of that name, or m_sections.size().
    size_t find_section(std::string_view section) const;
    size_t end_of(size_t index) const {
        return index + 1 < m_sections.size() ? m_sections[index + 1].begin : m_text.size();
    }

    std::string m_text;
    std::vector<Section> m_sections;
};

// Filling a caller's buffer. Both return the number of bytes copied before the final NUL.
// A text is cut to size - 1 bytes. A list copies each name with its NUL and one NUL more;
// when it does not fit, it is cut so that the two final NULs fit and the result is
// size - 2. A size of 0 copies nothing.
int copy_text(std::string_view text, char* buffer, int size);
int copy_list(const std::vector<std::string>& names, char* buffer, int size);

// The number GetPrivateProfileInt gives for a value: leading blanks, then an optional
// sign, then decimal digits up to the first non-digit, taken modulo 2^16; no digits gives 0.
unsigned short parse_int(std::string_view value);

} // namespace kernel::profile
