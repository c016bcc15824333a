/*
 * Reads and edits INI text held as one string of bytes. ParsedProfile keeps the text in m_text
 * and, beside it, the offsets of its section headers. A lookup picks a section with find_section,
 * then reads its lines one by one with line_at, from the section's body up to end_of. An edit
 * splices m_text directly, which moves later offsets, so it must end with find_sections before
 * m_sections is used again. The free functions of the same names run one method on a copy of the
 * file. The last three functions are independent of profiles and turn results into a caller's
 * buffer or number.
 */
#include "kernel/profile_text.h"

#include "kernel/ansi_text.h"

#include <cstring>

namespace kernel::profile {

namespace {

// CR counts as a blank but LF does not, so find_sections' skip over leading blanks stops at the
// end of an empty line.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// The result points into the same bytes as text, even when nothing but blanks was there;
// find_sections relies on that to turn a name into an offset.
std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Other covers blank lines, comments and text without '='; edits leave such lines alone unless
// their whole section is deleted.
enum class LineKind { Other, Section, Entry };

// One line of the file: where its text and its line end lie, and what it says.
struct Line {
    size_t begin = 0; // first byte of the line
    size_t end = 0;   // one past its text, before CR LF or LF
    size_t next = 0;  // first byte of the following line
    LineKind kind = LineKind::Other;
    std::string_view name;  // section or key name, trimmed
    std::string_view value; // an entry's raw value, trimmed
};

// The line that begins at pos.
Line line_at(std::string_view file, size_t pos) {
    Line line;
    line.begin = pos;
    size_t lf = file.find('\n', pos);
    // Without an LF the line runs to the end of the file. For a pos inside the file, next is
    // always greater than pos, which is what makes the callers' loops end.
    line.next = lf == std::string_view::npos ? file.size() : lf + 1;
    line.end = lf == std::string_view::npos ? file.size() : lf;
    if (line.end > line.begin && file[line.end - 1] == '\r')
        --line.end;
    std::string_view text = trim(file.substr(line.begin, line.end - line.begin));
    if (!text.empty() && text.front() == '[') {
        line.kind = LineKind::Section;
        // Text after the first ']' is ignored, and a header that is never closed takes the rest of
        // its line as its name. In "[ Fonts ] x" the bracket is at 8, so seven characters from 1
        // are taken and trimmed to "Fonts".
        size_t close = text.find(']');
        line.name = trim(text.substr(1, close == std::string_view::npos ? text.npos : close - 1));
    } else if (!text.empty() && text.front() != ';') {
        // Only the first '=' splits the line: "a=b=c" is key "a" with value "b=c". A line "=x" is
        // an entry with an empty name.
        size_t eq = text.find('=');
        if (eq != std::string_view::npos) {
            line.kind = LineKind::Entry;
            line.name = trim(text.substr(0, eq));
            line.value = trim(text.substr(eq + 1));
        }
    }
    return line;
}

// At least two characters are needed, so a lone quote stays as it is. Only one outer pair goes,
// and blanks inside it survive because trimming came before.
std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool ends_with_line_end(std::string_view file) {
    return !file.empty() && file.back() == '\n';
}

// Whether the file's last line holds nothing but blanks.
bool last_line_blank(std::string_view file) {
    // The final LF is left out of the search, or the line found would be the empty one after it.
    // For "[a]\r\n\r\n" last is 6, the LF before it is at 4, and the line at 5 is blank. A file of
    // a single LF gives 0, where last - 1 would wrap.
    size_t last = file.size() - (ends_with_line_end(file) ? 1 : 0);
    size_t lf = last == 0 ? std::string_view::npos : file.rfind('\n', last - 1);
    const Line line = line_at(file, lf == std::string_view::npos ? 0 : lf + 1);
    return line.kind == LineKind::Other &&
           trim(file.substr(line.begin, line.end - line.begin)).empty();
}

} // namespace

ParsedProfile::ParsedProfile(std::string text) : m_text(std::move(text)) {
    find_sections();
}

// Only lines whose first non-blank character opens a section are parsed; the rest are passed
// over at the speed of a search for the line ends.
void ParsedProfile::find_sections() {
    m_sections.clear();
    const std::string_view file = m_text;
    size_t pos = 0;
    while (pos < file.size()) {
        const void* lf = std::memchr(file.data() + pos, '\n', file.size() - pos);
        const size_t next =
            lf ? static_cast<size_t>(static_cast<const char*>(lf) - file.data()) + 1 : file.size();
        size_t first = pos;
        while (first < next && is_blank(file[first]))
            ++first;
        if (first < next && file[first] == '[') {
            const Line line = line_at(file, pos);
            // Offsets are stored instead of views, so they stay right when the profile is copied
            // or moved and its text lands at another address.
            m_sections.push_back(Section{pos, line.next,
                                         static_cast<size_t>(line.name.data() - file.data()),
                                         line.name.size()});
        }
        pos = next;
    }
}

// The search runs from the front, so the first of several sections with one name is found; a
// result equal to m_sections.size() must be checked before it is used as an index.
size_t ParsedProfile::find_section(std::string_view section) const {
    std::string_view wanted = trim(section);
    for (size_t i = 0; i < m_sections.size(); ++i)
        if (ansi_equal_nocase(name_of(m_sections[i]), wanted))
            return i;
    return m_sections.size();
}

std::optional<std::string> ParsedProfile::find_value(std::string_view section,
                                                     std::string_view key) const {
    size_t index = find_section(section);
    if (index == m_sections.size())
        return std::nullopt;
    std::string_view wanted = trim(key);
    // The body ends at the next header, whatever its name. A header on the last line has its body
    // at the end of the text, so the loop does not run.
    for (size_t pos = m_sections[index].body, end = end_of(index); pos < end;) {
        const Line line = line_at(m_text, pos);
        // The first match returns at once, which hides later duplicates. The value is copied
        // because line.value points into m_text and would not outlive an edit.
        if (line.kind == LineKind::Entry && ansi_equal_nocase(line.name, wanted))
            return std::string(unquote(line.value));
        pos = line.next;
    }
    return std::nullopt;
}

// A section that exists but holds no entries gives an empty list, which differs from the missing
// result for an absent section. Repeated keys are listed each time they occur.
std::optional<std::vector<std::string>> ParsedProfile::key_names(std::string_view section) const {
    size_t index = find_section(section);
    if (index == m_sections.size())
        return std::nullopt;
    std::vector<std::string> names;
    for (size_t pos = m_sections[index].body, end = end_of(index); pos < end;) {
        const Line line = line_at(m_text, pos);
        // A key without a name could not be told from the end of the list.
        if (line.kind == LineKind::Entry && !line.name.empty())
            names.emplace_back(line.name);
        pos = line.next;
    }
    return names;
}

// A header with an empty name such as "[]" is left out, for an empty name would end a list made by
// copy_list early. Repeated sections are listed each time.
std::vector<std::string> ParsedProfile::section_names() const {
    std::vector<std::string> names;
    for (const Section& section : m_sections)
        if (section.name_length > 0)
            names.emplace_back(name_of(section));
    return names;
}

// The value is written exactly as given, without trimming or added quotes, while the section and
// key are trimmed first. Reading it back with find_value applies trim and unquote.
void ParsedProfile::set_value(std::string_view section, std::string_view key,
                              std::string_view value) {
    size_t index = find_section(section);
    std::string_view wanted = trim(key);
    if (index == m_sections.size()) {
        std::string added;
        if (!m_text.empty() && !ends_with_line_end(m_text))
            added += "\r\n";
        // Sections are kept apart by an empty line, unless the file ends in one already.
        if (!m_text.empty() && !last_line_blank(m_text))
            added += "\r\n";
        added += "[";
        added += trim(section);
        added += "]\r\n";
        added += wanted;
        added += "=";
        added += value;
        added += "\r\n";
        m_text += added;
        find_sections();
        return;
    }
    // The insertion point starts right under the header, for a section without entries, and moves
    // past each entry seen. In "[a]\r\nx=1\r\n\r\n[b]" it ends at 10, so a new key lands before
    // the empty line that parts the sections.
    size_t at = m_sections[index].body;
    for (size_t pos = m_sections[index].body, end = end_of(index); pos < end;) {
        const Line line = line_at(m_text, pos);
        if (line.kind == LineKind::Entry && ansi_equal_nocase(line.name, wanted)) {
            // The key keeps the spelling it has in the file.
            std::string replacement(line.name);
            replacement += "=";
            replacement += value;
            replacement += "\r\n";
            // The whole line goes, line end included, so an entry that ended in LF alone or at the
            // end of the file now ends in CR LF. The name was copied beforehand because line.name
            // points into the text being replaced.
            m_text.replace(line.begin, line.next - line.begin, replacement);
            find_sections();
            return;
        }
        if (line.kind == LineKind::Entry)
            at = line.next;
        pos = line.next;
    }
    std::string inserted;
    // The line before the insertion point lacks a line end only when it is the file's last;
    // without this the new key would run on from it.
    if (!ends_with_line_end(std::string_view(m_text).substr(0, at)))
        inserted += "\r\n";
    inserted += wanted;
    inserted += "=";
    inserted += value;
    inserted += "\r\n";
    m_text.insert(at, inserted);
    find_sections();
}

// Every duplicate of the key within the first section of that name goes, since deleting just one
// would bring the next into effect for find_value.
bool ParsedProfile::delete_key(std::string_view section, std::string_view key) {
    size_t index = find_section(section);
    if (index == m_sections.size())
        return false;
    std::string_view wanted = trim(key);
    std::vector<std::pair<size_t, size_t>> doomed; // begin, length
    for (size_t pos = m_sections[index].body, end = end_of(index); pos < end;) {
        const Line line = line_at(m_text, pos);
        if (line.kind == LineKind::Entry && ansi_equal_nocase(line.name, wanted))
            doomed.emplace_back(line.begin, line.next - line.begin);
        pos = line.next;
    }
    if (doomed.empty())
        return false;
    // Erasing from the back keeps the earlier offsets in doomed valid.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        m_text.erase(it->first, it->second);
    find_sections();
    return true;
}

bool ParsedProfile::delete_section(std::string_view section) {
    std::string_view wanted = trim(section);
    std::vector<std::pair<size_t, size_t>> doomed;
    // Every section of that name goes, so that none of its keys can be read afterwards.
    for (size_t i = 0; i < m_sections.size(); ++i)
        if (ansi_equal_nocase(name_of(m_sections[i]), wanted))
            doomed.emplace_back(m_sections[i].begin, end_of(i) - m_sections[i].begin);
    if (doomed.empty())
        return false;
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        m_text.erase(it->first, it->second);
    find_sections();
    return true;
}

std::optional<std::string> find_value(std::string_view file, std::string_view section,
                                      std::string_view key) {
    return ParsedProfile(std::string(file)).find_value(section, key);
}

std::optional<std::vector<std::string>> key_names(std::string_view file, std::string_view section) {
    return ParsedProfile(std::string(file)).key_names(section);
}

std::vector<std::string> section_names(std::string_view file) {
    return ParsedProfile(std::string(file)).section_names();
}

// The caller's bytes are not changed; the edited text comes back as a new string.
std::string set_value(std::string_view file, std::string_view section, std::string_view key,
                      std::string_view value) {
    ParsedProfile profile{std::string(file)};
    profile.set_value(section, key, value);
    return profile.text();
}

std::optional<std::string> delete_key(std::string_view file, std::string_view section,
                                      std::string_view key) {
    ParsedProfile profile{std::string(file)};
    if (!profile.delete_key(section, key))
        return std::nullopt;
    return profile.text();
}

std::optional<std::string> delete_section(std::string_view file, std::string_view section) {
    ParsedProfile profile{std::string(file)};
    if (!profile.delete_section(section))
        return std::nullopt;
    return profile.text();
}

int copy_text(std::string_view text, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    // One byte is kept for the NUL: "hello" into a size of 4 stores "hel" and returns 3.
    size_t room = static_cast<size_t>(size - 1);
    size_t length = text.size() < room ? text.size() : room;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

// Names are packed one after another, each with its NUL. With "ab" and "cde", a size of 10 holds
// both and returns 7; a size of 6 holds "ab", its NUL and "c", then two NULs, and returns 4.
int copy_list(const std::vector<std::string>& names, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    // One byte has no room for two NULs, and limit - 2 below would wrap.
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    auto limit = static_cast<size_t>(size);
    size_t pos = 0;
    for (const auto& name : names) {
        // Each name with its NUL, leaving room for the list's final NUL.
        if (pos + name.size() + 1 <= limit - 1) {
            std::memcpy(buffer + pos, name.data(), name.size());
            pos += name.size();
            buffer[pos++] = '\0';
            continue;
        }
        // A name that did not fit is longer than the room left before the two NULs, so this copy
        // never reads past its end. When pos is already there, nothing of the name is copied.
        if (pos < limit - 2)
            std::memcpy(buffer + pos, name.data(), limit - 2 - pos);
        buffer[limit - 2] = '\0';
        buffer[limit - 1] = '\0';
        return size - 2;
    }
    buffer[pos] = '\0';
    // An empty list still ends in two NULs; size is at least 2 here, so the second byte exists.
    if (pos == 0)
        buffer[1] = '\0';
    return static_cast<int>(pos);
}

unsigned short parse_int(std::string_view value) {
    size_t i = 0;
    while (i < value.size() && is_blank(value[i]))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    uint32_t number = 0;
    // Masking at each digit gives the same result as one reduction at the end and keeps the
    // product from overflowing: "70000" gives 4464.
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        number = (number * 10 + static_cast<uint32_t>(value[i] - '0')) & 0xFFFFu;
    // Negation is also modulo 2^16, so "-1" gives 65535; the second mask turns 0x10000 back into 0
    // for "-0".
    if (negative)
        number = (0x10000u - number) & 0xFFFFu;
    return static_cast<unsigned short>(number);
}

} // namespace kernel::profile
