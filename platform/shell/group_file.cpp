// Group files and PROGMAN.INI, as Program Manager keeps them in the Windows directory.
//
// Both are INI-style texts in the Windows ANSI code page with CR LF line ends (LF alone is
// read too). Blank lines and lines starting with ';' are comments. Section names and keys
// are compared without regard to case; unknown sections and keys are skipped, so that a
// later version may add some.
//
// PROGMAN.INI lists the groups in their order:
//
//     [Groups]
//     Group1=QUILLEX.GRP
//     Group2=C:\GROUPS\TOOLS.GRP
//
// Keys GroupN (N = 1, 2, ...) are taken in the order of their numbers; values lose white
// space at either end, as the profile functions read them. A relative file name is in the
// Windows directory.
//
// A group file holds one group:
//
//     ; Program group
//     [Group]
//     Name=Quillex
//     Window=normal               normal, minimized or maximized
//     Placement=10,10,300,200     where the window stands when normal: left, top, right and
//                                 bottom in Program Manager's window; written only once the
//                                 user has placed it (empty or none: Program Manager places it)
//     [Item1]
//     Command=D:\QLX.EXE
//     Title=Korvu Purchaser
//     IconPath=                   empty: the program's own icon
//     IconIndex=0
//     Position=                   empty: placed by the window; else X,Y
//     Directory=
//     HotKey=0
//     Minimize=0                  1: the program starts minimised
//
// [Group] with a non-empty Name is required; every other key has the default shown. Each
// item is a section [ItemN]; items keep the order of their sections (the number only keeps
// the names apart), at most 50 of them, and each needs a Command. Values are taken exactly
// as they stand after the '=', except that %HH (two hex digits) stands for the byte HH: the
// writer uses it for '%', for control characters and for a space at either end of a value,
// so that every text comes back byte for byte.
#include "shell/group_file.h"

#include "shell/blanks.h"
#include "shell/decimal.h"
#include "shell/names.h"

#include <algorithm>

namespace shell {

namespace {

constexpr const char* line_end = "\r\n";
// What an editor that saves UTF-8 puts before the first line.
constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";

struct WindowName {
    GroupWindow window;
    const char* name;
};
const WindowName window_names[] = {
    {GroupWindow::Normal, "normal"},
    {GroupWindow::Minimized, "minimized"},
    {GroupWindow::Maximized, "maximized"},
};

bool needs_escape(std::string_view value, size_t i) {
    auto c = static_cast<unsigned char>(value[i]);
    bool edge = i == 0 || i + 1 == value.size();
    return c == '%' || c < 0x20 || c == 0x7F || (c == ' ' && edge);
}

std::string escape(std::string_view value) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (needs_escape(value, i)) {
            auto c = static_cast<unsigned char>(value[i]);
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        } else {
            out += value[i];
        }
    }
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// A '%' without two hex digits after it is kept as it is.
std::string unescape(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size() && hex_digit(value[i + 1]) >= 0 &&
            hex_digit(value[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(value[i + 1]) * 16 + hex_digit(value[i + 2]));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

// One line of an INI-style text, its line end removed.
struct Line {
    size_t number;
    std::string_view text;
};

std::vector<Line> split_lines(std::string_view text) {
    std::vector<Line> lines;
    size_t number = 1;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back({number++, line});
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool is_comment_or_blank(std::string_view line) {
    std::string_view trimmed = trim(line);
    return trimmed.empty() || trimmed.front() == ';';
}

// The name of a "[Section]" line, or none when the line is not one.
std::optional<std::string_view> section_name(std::string_view line) {
    std::string_view trimmed = trim(line);
    if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']') {
        return std::nullopt;
    }
    return trim(trimmed.substr(1, trimmed.size() - 2));
}

// "Prefix" followed by one or more digits; the number, or none.
std::optional<unsigned long> numbered(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 6 ||
        !same_name(name.substr(0, prefix.size()), prefix)) {
        return std::nullopt;
    }
    unsigned long number = 0;
    for (char c : name.substr(prefix.size())) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    return number;
}

class GroupFileReader {
  public:
    std::optional<ProgramGroup> read(std::string_view text, std::string* error) {
        enum class Section { None, Group, Item, Other } section = Section::None;
        bool seen_group = false;
        // A file saved by an editor that marks UTF-8 is read all the same.
        if (text.starts_with(utf8_mark))
            text.remove_prefix(utf8_mark.size());
        for (const Line& line : split_lines(text)) {
            m_line = line.number;
            if (is_comment_or_blank(line.text)) {
                continue;
            }
            if (auto name = section_name(line.text)) {
                if (same_name(*name, "Group")) {
                    section = Section::Group;
                    seen_group = true;
                } else if (numbered(*name, "Item")) {
                    if (m_group.items.size() >= max_items_per_group) {
                        return fail(error, "more than 50 items");
                    }
                    m_group.items.emplace_back();
                    m_has_command.push_back(false);
                    section = Section::Item;
                } else {
                    section = Section::Other;
                }
                continue;
            }
            size_t equals = line.text.find('=');
            if (equals == std::string_view::npos) {
                return fail(error, "a line that is neither a section nor key=value");
            }
            if (section == Section::None) {
                return fail(error, "a key before the first section");
            }
            std::string_view key = trim(line.text.substr(0, equals));
            // Blanks around a value are layout (the writer escapes blanks that belong to it).
            std::string value = unescape(trim(line.text.substr(equals + 1)));
            bool ok = section == Section::Group  ? group_key(key, value)
                      : section == Section::Item ? item_key(key, value)
                                                 : true;
            if (!ok) {
                return fail(error, "bad value for " + std::string(key));
            }
        }
        m_line = 0;
        if (!seen_group || m_group.name.empty()) {
            return fail(error, "no [Group] with a Name");
        }
        if (std::find(m_has_command.begin(), m_has_command.end(), false) != m_has_command.end()) {
            return fail(error, "an item without a Command");
        }
        return std::move(m_group);
    }

  private:
    std::optional<ProgramGroup> fail(std::string* error, const std::string& reason) {
        if (error != nullptr) {
            *error = m_line > 0 ? "line " + std::to_string(m_line) + ": " + reason : reason;
        }
        return std::nullopt;
    }

    bool group_key(std::string_view key, const std::string& value) {
        if (same_name(key, "Name")) {
            m_group.name = value;
        } else if (same_name(key, "Window")) {
            auto it = std::find_if(std::begin(window_names), std::end(window_names),
                                   [&](const WindowName& w) { return same_name(w.name, value); });
            if (it == std::end(window_names)) {
                return false;
            }
            m_group.window = it->window;
        } else if (same_name(key, "Placement")) {
            return assign_placement(value);
        }
        return true;
    }

    bool assign_placement(std::string_view value) {
        if (value.empty()) {
            m_group.placement.reset();
            return true;
        }
        int sides[4] = {};
        for (int i = 0; i < 4; ++i) {
            const size_t comma = i < 3 ? value.find(',') : value.size();
            if (comma == std::string_view::npos) {
                return false;
            }
            auto number = parse_decimal(value.substr(0, comma), -32768, 32767);
            if (!number) {
                return false;
            }
            sides[i] = *number;
            value.remove_prefix(std::min(value.size(), comma + 1));
        }
        if (sides[2] <= sides[0] || sides[3] <= sides[1]) {
            return false;
        }
        m_group.placement = GroupPlacement{sides[0], sides[1], sides[2], sides[3]};
        return true;
    }

    bool item_key(std::string_view key, const std::string& value) {
        ProgramItem& item = m_group.items.back();
        auto is = [&](const char* name) { return same_name(key, name); };
        if (is("Command")) {
            item.command_line = value;
            m_has_command.back() = !value.empty();
        } else if (is("Title")) {
            item.title = value;
        } else if (is("IconPath")) {
            item.icon_path = value;
        } else if (is("Directory")) {
            item.default_directory = value;
        } else if (is("IconIndex")) {
            return assign(item.icon_index, value, 0, 32767);
        } else if (is("HotKey")) {
            return assign(item.hot_key, value, 0, 65535);
        } else if (is("Minimize")) {
            int flag = 0;
            bool ok = assign(flag, value, 0, 1);
            item.minimize = flag != 0;
            return ok;
        } else if (is("Position")) {
            return assign_position(item, value);
        }
        return true;
    }

    static bool assign(int& field, std::string_view value, int low, int high) {
        auto number = parse_decimal(value, low, high);
        if (number) {
            field = *number;
        }
        return number.has_value();
    }

    static bool assign_position(ProgramItem& item, std::string_view value) {
        if (value.empty()) {
            item.position.reset();
            return true;
        }
        size_t comma = value.find(',');
        if (comma == std::string_view::npos) {
            return false;
        }
        auto x = parse_decimal(value.substr(0, comma), -32768, 32767);
        auto y = parse_decimal(value.substr(comma + 1), -32768, 32767);
        if (!x || !y) {
            return false;
        }
        item.position = ItemPosition{*x, *y};
        return true;
    }

    ProgramGroup m_group;
    std::vector<bool> m_has_command;
    size_t m_line = 0;
};

void put(std::string& out, const char* key, std::string_view value) {
    out += key;
    out += '=';
    out += escape(value);
    out += line_end;
}

} // namespace

std::string write_group_file(const ProgramGroup& group) {
    std::string out = std::string("; Program group") + line_end + "[Group]" + line_end;
    put(out, "Name", group.name);
    for (const WindowName& w : window_names) {
        if (w.window == group.window) {
            put(out, "Window", w.name);
        }
    }
    if (const auto& p = group.placement) {
        put(out, "Placement",
            std::to_string(p->left) + "," + std::to_string(p->top) + "," +
                std::to_string(p->right) + "," + std::to_string(p->bottom));
    }
    for (size_t i = 0; i < group.items.size(); ++i) {
        const ProgramItem& item = group.items[i];
        out += "[Item" + std::to_string(i + 1) + "]" + line_end;
        put(out, "Command", item.command_line);
        put(out, "Title", item.title);
        put(out, "IconPath", item.icon_path);
        put(out, "IconIndex", std::to_string(item.icon_index));
        put(out, "Position",
            item.position
                ? std::to_string(item.position->x) + "," + std::to_string(item.position->y)
                : std::string());
        put(out, "Directory", item.default_directory);
        put(out, "HotKey", std::to_string(item.hot_key));
        put(out, "Minimize", item.minimize ? "1" : "0");
    }
    return out;
}

std::optional<ProgramGroup> read_group_file(std::string_view text, std::string* error) {
    return GroupFileReader().read(text, error);
}

std::string rewrite_progman_ini(std::string_view text, const std::vector<std::string>& files) {
    std::string out;
    if (text.starts_with(utf8_mark)) {
        out += utf8_mark;
        text.remove_prefix(utf8_mark.size());
    }
    // The new lines end as the file's first line does.
    const size_t first_end = text.find('\n');
    const std::string_view eol =
        first_end != std::string_view::npos && (first_end == 0 || text[first_end - 1] != '\r')
            ? "\n"
            : line_end;
    std::string section = "[Groups]" + std::string(eol);
    for (size_t i = 0; i < files.size(); ++i)
        section += "Group" + std::to_string(i + 1) + "=" + files[i] + std::string(eol);

    bool replaced = false;
    bool skipping = false; // inside a [Groups] section of the old text
    std::string held;      // comments and blank lines after the skipped section's last key
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end == std::string_view::npos ? end : end + 1);
        text.remove_prefix(raw.size());
        std::string_view line = raw;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        if (auto name = section_name(line)) {
            out += held;
            held.clear();
            skipping = same_name(*name, "Groups");
            if (skipping && !replaced)
                out += section;
            replaced = replaced || skipping;
            if (skipping)
                continue;
        }
        if (!skipping) {
            out += raw;
        } else if (is_comment_or_blank(line)) {
            // Held for what follows the section, unless another key of it comes after.
            held += raw;
        } else {
            held.clear();
        }
    }
    out += held;
    if (!replaced && !files.empty()) {
        if (!out.empty() && out.back() != '\n' && out != utf8_mark)
            out += eol;
        out += section;
    }
    return out;
}

std::vector<std::string> read_progman_ini(std::string_view text) {
    std::vector<std::pair<unsigned long, std::string>> entries;
    bool in_groups = false;
    if (text.starts_with(utf8_mark))
        text.remove_prefix(utf8_mark.size());
    for (const Line& line : split_lines(text)) {
        if (is_comment_or_blank(line.text)) {
            continue;
        }
        if (auto name = section_name(line.text)) {
            in_groups = same_name(*name, "Groups");
            continue;
        }
        size_t equals = line.text.find('=');
        if (!in_groups || equals == std::string_view::npos) {
            continue;
        }
        auto number = numbered(trim(line.text.substr(0, equals)), "Group");
        std::string_view value = trim(line.text.substr(equals + 1));
        if (number && *number > 0 && !value.empty()) {
            entries.emplace_back(*number, std::string(value));
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> files;
    for (auto& entry : entries) {
        files.push_back(std::move(entry.second));
    }
    return files;
}

} // namespace shell
