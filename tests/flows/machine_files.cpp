#include "machine_files.h"

#include "app/group_listing.h"
#include "gdi/png_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace flows {

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path, bool* ok = nullptr) {
    std::ifstream in(path, std::ios::binary);
    if (ok)
        *ok = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Words and quoted texts of one line; nothing for a blank line or a comment.
std::vector<std::string> tokens(const std::string& line, std::string* error) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        if (line[i] == '#' && out.empty())
            break;
        std::string token;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size()) {
                    char e = line[i++];
                    if (e == 'x' && i + 2 <= line.size()) {
                        c = static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
                        i += 2;
                    } else {
                        c = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
                    }
                }
                token += c;
            }
            if (!closed)
                *error = "unclosed text";
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                token += line[i++];
        }
        out.push_back(token);
    }
    return out;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A profile value as a reader of the file would find it: first section and key of the name.
std::string ini_value(const std::string& text, const std::string& section, const std::string& key) {
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            auto end = line.find(']');
            inside = end != std::string::npos && lower(line.substr(1, end - 1)) == lower(section);
            continue;
        }
        auto eq = line.find('=');
        if (inside && eq != std::string::npos && lower(line.substr(0, eq)) == lower(key))
            return line.substr(eq + 1);
    }
    return "<none>";
}

// The host entry of a machine path, matching each component without regard to case as the
// machine's own DOS layer would.
fs::path find(const fs::path& root, const std::string& relative) {
    fs::path at = root;
    std::istringstream parts(relative);
    std::string part;
    while (std::getline(parts, part, '/')) {
        fs::path exact = at / part;
        if (fs::exists(exact)) {
            at = exact;
            continue;
        }
        bool found = false;
        if (fs::is_directory(at)) {
            for (const auto& entry : fs::directory_iterator(at)) {
                if (lower(entry.path().filename().string()) == lower(part)) {
                    at = entry.path();
                    found = true;
                    break;
                }
            }
        }
        if (!found)
            at = exact;
    }
    return at;
}

// The distinct colours of a PNG picture; nothing (and *error) when it cannot be read.
std::set<uint32_t> colours_of(const fs::path& path, std::string* error) {
    gdi::Surface picture;
    std::set<uint32_t> colours;
    if (!gdi::read_png(path.string(), picture, error))
        return colours;
    for (int y = 0; y < picture.height(); ++y)
        colours.insert(picture.row(y), picture.row(y) + picture.width());
    return colours;
}

std::string shown(const std::set<uint32_t>& colours) {
    std::string text;
    for (uint32_t c : colours) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%06X", c);
        text += text.empty() ? hex : std::string(" ") + hex;
    }
    return text;
}

template <typename Statement>
std::string run(const std::string& text, Statement statement) {
    std::string failures;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string error;
        auto words = tokens(line, &error);
        if (words.empty())
            continue;
        if (error.empty())
            error = statement(words);
        if (!error.empty())
            failures += "line " + std::to_string(number) + ": " + line + ": " + error + "\n";
    }
    return failures;
}

} // namespace

std::string apply_setup(const std::string& machine_dir, const std::string& setup_text) {
    const fs::path root = machine_dir;
    return run(setup_text, [&](const std::vector<std::string>& w) -> std::string {
        if (w[0] == "put" && w.size() == 3) {
            const fs::path path = find(root, w[1]);
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << w[2];
            return {};
        }
        if (w[0] == "remove" && w.size() == 2) {
            std::error_code ec;
            return fs::remove_all(find(root, w[1]), ec) > 0 ? "" : "nothing to remove";
        }
        if (w[0] == "readonly" && w.size() == 2) {
            std::error_code ec;
            fs::permissions(find(root, w[1]),
                            fs::perms::owner_write | fs::perms::group_write |
                                fs::perms::others_write,
                            fs::perm_options::remove, ec);
            return ec ? ec.message() : "";
        }
        return "unknown setup statement";
    });
}

std::string check_machine(const std::string& machine_dir, const std::string& check_text) {
    const fs::path root = machine_dir;
    return run(check_text, [&](const std::vector<std::string>& w) -> std::string {
        const std::string& kind = w[0];
        if (kind == "exists" && w.size() == 2)
            return fs::is_regular_file(find(root, w[1])) ? "" : "no such file";
        if (kind == "missing" && w.size() == 2)
            return fs::exists(find(root, w[1])) ? "exists" : "";
        if (kind == "folder" && w.size() == 2)
            return fs::is_directory(find(root, w[1])) ? "" : "no such folder";
        if (kind == "same" && w.size() == 3) {
            bool a = false;
            bool b = false;
            const std::string first = read_file(find(root, w[1]), &a);
            const std::string second = read_file(find(root, w[2]), &b);
            if (!a || !b)
                return "cannot read both files";
            return first == second ? "" : "the files differ";
        }
        if ((kind == "text" || kind == "contains") && w.size() == 3) {
            bool ok = false;
            const std::string content = read_file(find(root, w[1]), &ok);
            if (!ok)
                return "cannot read the file";
            const bool good =
                kind == "text" ? content == w[2] : content.find(w[2]) != std::string::npos;
            return good ? "" : "the file holds:\n" + content;
        }
        if (kind == "ini" && w.size() == 5) {
            bool ok = false;
            const std::string content = read_file(find(root, w[1]), &ok);
            const std::string value = ok ? ini_value(content, w[2], w[3]) : "<no file>";
            return value == w[4] ? "" : "the value is \"" + value + "\"";
        }
        if (kind == "groups" && w.size() == 2) {
            std::ostringstream out;
            std::string error;
            if (launcher::print_groups(machine_dir, out, &error) != 0)
                return error;
            return out.str() == w[1] ? "" : "the groups are:\n" + out.str();
        }
        if (kind == "colours" && w.size() == 4) {
            std::string error;
            const std::set<uint32_t> colours = colours_of(find(root, w[1]), &error);
            if (colours.empty())
                return "cannot read the picture: " + error;
            const size_t n = colours.size();
            if (n < std::stoul(w[2]) || n > std::stoul(w[3]))
                return "the picture holds " + std::to_string(n) + " colours" +
                       (n <= 20 ? ": " + shown(colours) : std::string());
            return {};
        }
        if (kind == "vga-colours" && w.size() == 2) {
            static const std::set<uint32_t> vga = {
                0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
            std::string error;
            std::set<uint32_t> others = colours_of(find(root, w[1]), &error);
            if (others.empty())
                return "cannot read the picture: " + error;
            for (uint32_t c : vga)
                others.erase(c);
            return others.empty() ? "" : "colours the VGA has not: " + shown(others);
        }
        return "unknown check statement";
    });
}

} // namespace flows
