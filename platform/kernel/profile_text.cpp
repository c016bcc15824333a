#include "kernel/profile_text.h"

#include "kernel/ansi_text.h"

#include <cstring>

namespace kernel::profile {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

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

std::vector<Line> split(std::string_view file) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < file.size()) {
        Line line;
        line.begin = pos;
        size_t lf = file.find('\n', pos);
        line.next = lf == std::string_view::npos ? file.size() : lf + 1;
        line.end = lf == std::string_view::npos ? file.size() : lf;
        if (line.end > line.begin && file[line.end - 1] == '\r')
            --line.end;
        std::string_view text = trim(file.substr(line.begin, line.end - line.begin));
        if (!text.empty() && text.front() == '[') {
            line.kind = LineKind::Section;
            size_t close = text.find(']');
            line.name =
                trim(text.substr(1, close == std::string_view::npos ? text.npos : close - 1));
        } else if (!text.empty() && text.front() != ';') {
            size_t eq = text.find('=');
            if (eq != std::string_view::npos) {
                line.kind = LineKind::Entry;
                line.name = trim(text.substr(0, eq));
                line.value = trim(text.substr(eq + 1));
            }
        }
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

// The index of the first section header of that name, or lines.size().
size_t find_section(const std::vector<Line>& lines, std::string_view section) {
    std::string_view wanted = trim(section);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == LineKind::Section && ansi_equal_nocase(lines[i].name, wanted))
            return i;
    return lines.size();
}

// One past the last line of the section whose header is at index header.
size_t section_end(const std::vector<Line>& lines, size_t header) {
    size_t i = header + 1;
    while (i < lines.size() && lines[i].kind != LineKind::Section)
        ++i;
    return i;
}

std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool ends_with_line_end(std::string_view file) {
    return !file.empty() && file.back() == '\n';
}

} // namespace

std::optional<std::string> find_value(std::string_view file, std::string_view section,
                                      std::string_view key) {
    auto lines = split(file);
    size_t header = find_section(lines, section);
    if (header == lines.size())
        return std::nullopt;
    std::string_view wanted = trim(key);
    for (size_t i = header + 1; i < section_end(lines, header); ++i)
        if (lines[i].kind == LineKind::Entry && ansi_equal_nocase(lines[i].name, wanted))
            return std::string(unquote(lines[i].value));
    return std::nullopt;
}

std::optional<std::vector<std::string>> key_names(std::string_view file, std::string_view section) {
    auto lines = split(file);
    size_t header = find_section(lines, section);
    if (header == lines.size())
        return std::nullopt;
    std::vector<std::string> names;
    for (size_t i = header + 1; i < section_end(lines, header); ++i)
        // A key without a name could not be told from the end of the list.
        if (lines[i].kind == LineKind::Entry && !lines[i].name.empty())
            names.emplace_back(lines[i].name);
    return names;
}

std::vector<std::string> section_names(std::string_view file) {
    std::vector<std::string> names;
    for (const auto& line : split(file))
        if (line.kind == LineKind::Section && !line.name.empty())
            names.emplace_back(line.name);
    return names;
}

std::string set_value(std::string_view file, std::string_view section, std::string_view key,
                      std::string_view value) {
    auto lines = split(file);
    size_t header = find_section(lines, section);
    std::string entry;
    std::string out;
    if (header == lines.size()) {
        out = std::string(file);
        if (!out.empty() && !ends_with_line_end(out))
            out += "\r\n";
        // Sections are kept apart by an empty line, unless the file ends in one already.
        if (!out.empty() &&
            !(lines.back().kind == LineKind::Other &&
              trim(file.substr(lines.back().begin, lines.back().end - lines.back().begin)).empty()))
            out += "\r\n";
        out += "[";
        out += trim(section);
        out += "]\r\n";
        out += trim(key);
        out += "=";
        out += value;
        out += "\r\n";
        return out;
    }
    size_t end = section_end(lines, header);
    std::string_view wanted = trim(key);
    for (size_t i = header + 1; i < end; ++i) {
        if (lines[i].kind == LineKind::Entry && ansi_equal_nocase(lines[i].name, wanted)) {
            // The key keeps the spelling it has in the file.
            out = std::string(file.substr(0, lines[i].begin));
            out += lines[i].name;
            out += "=";
            out += value;
            out += "\r\n";
            out += file.substr(lines[i].next);
            return out;
        }
    }
    size_t after = header;
    for (size_t i = header + 1; i < end; ++i)
        if (lines[i].kind == LineKind::Entry)
            after = i;
    size_t at = lines[after].next;
    out = std::string(file.substr(0, at));
    if (!ends_with_line_end(out))
        out += "\r\n";
    out += wanted;
    out += "=";
    out += value;
    out += "\r\n";
    out += file.substr(at);
    return out;
}

std::optional<std::string> delete_key(std::string_view file, std::string_view section,
                                      std::string_view key) {
    auto lines = split(file);
    size_t header = find_section(lines, section);
    if (header == lines.size())
        return std::nullopt;
    std::string_view wanted = trim(key);
    std::string out;
    size_t copied = 0;
    bool found = false;
    for (size_t i = header + 1; i < section_end(lines, header); ++i) {
        if (lines[i].kind == LineKind::Entry && ansi_equal_nocase(lines[i].name, wanted)) {
            out += file.substr(copied, lines[i].begin - copied);
            copied = lines[i].next;
            found = true;
        }
    }
    if (!found)
        return std::nullopt;
    out += file.substr(copied);
    return out;
}

std::optional<std::string> delete_section(std::string_view file, std::string_view section) {
    auto lines = split(file);
    std::string_view wanted = trim(section);
    std::string out;
    size_t copied = 0;
    bool found = false;
    // Every section of that name goes, so that none of its keys can be read afterwards.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == LineKind::Section && ansi_equal_nocase(lines[i].name, wanted)) {
            size_t end = section_end(lines, i);
            out += file.substr(copied, lines[i].begin - copied);
            copied = end == lines.size() ? file.size() : lines[end].begin;
            found = true;
            i = end - 1;
        }
    }
    if (!found)
        return std::nullopt;
    out += file.substr(copied);
    return out;
}

int copy_text(std::string_view text, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    size_t room = static_cast<size_t>(size - 1);
    size_t length = text.size() < room ? text.size() : room;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

int copy_list(const std::vector<std::string>& names, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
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
        if (pos < limit - 2)
            std::memcpy(buffer + pos, name.data(), limit - 2 - pos);
        buffer[limit - 2] = '\0';
        buffer[limit - 1] = '\0';
        return size - 2;
    }
    buffer[pos] = '\0';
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
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        number = (number * 10 + static_cast<uint32_t>(value[i] - '0')) & 0xFFFFu;
    if (negative)
        number = (0x10000u - number) & 0xFFFFu;
    return static_cast<unsigned short>(number);
}

} // namespace kernel::profile
