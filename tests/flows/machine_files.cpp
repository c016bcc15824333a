/*
 * Prepares and checks a machine folder from small texts of one statement a line. tokens splits a
 * line into words and quoted texts, and run hands them to the lambda of apply_setup or
 * check_machine, which returns an empty string for success or else the reason for the failure. run
 * gathers these reasons with their line numbers and goes on to the next line. Several statements
 * about disk images go through the shell to mkfs.fat, fsck.fat and mtools, so a caller asks
 * missing_tools first whether the host has them.
 */
#include "machine_files.h"

#include "app/drive_image.h"
#include "app/group_listing.h"
#include "base/machine_config.h"
#include "gdi/png_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <vector>

namespace flows {

namespace {

namespace fs = std::filesystem;

// Without ok an unreadable file cannot be told from an empty one.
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
        // A # starts a comment only before the first word; later on it is part of a word.
        if (line[i] == '#' && out.empty())
            break;
        std::string token;
        // A quote opens a text only at the start of a token; inside a bare word it is an ordinary
        // character. The empty text "" still counts as a token, so a statement can name empty
        // contents.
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
                    // \x takes the next two characters as hex digits, so \x41 is A. With fewer
                    // than two left it is a plain x, just as other unlisted escapes give the
                    // character itself.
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
        // getline leaves the \r of a CRLF line, which would become part of the value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            auto end = line.find(']');
            inside = end != std::string::npos && lower(line.substr(1, end - 1)) == lower(section);
            continue;
        }
        // The key is everything before the first =, blanks included, and the value everything
        // after it, so a later = stays in the value.
        auto eq = line.find('=');
        if (inside && eq != std::string::npos && lower(line.substr(0, eq)) == lower(key))
            return line.substr(eq + 1);
    }
    // Unlike an empty text, this tells a missing key from a key without a value, and a check can
    // expect it by name.
    return "<none>";
}

// The host entry of a machine path, matching each component without regard to case as the
// machine's own DOS layer would.
fs::path find(const fs::path& root, const std::string& relative) {
    fs::path at = root;
    std::istringstream parts(relative);
    std::string part;
    while (std::getline(parts, part, '/')) {
        // An exact match wins over one that differs in case, which matters when a folder holds
        // both.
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
        // A part with no match is kept as written. That gives put a path to create and lets
        // missing see that nothing is there.
        if (!found)
            at = exact;
    }
    return at;
}

// mtools checks that an image's geometry is a real drive's; a hard disk image has none.
const char mtools_environment[] = "MTOOLS_SKIP_CHECK=1 ";

// Inside single quotes the shell changes nothing; a single quote in the text closes them, adds an
// escaped quote and opens them again: it's becomes 'it'\''s'.
std::string shell_word(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The output (standard error included) and exit status of a command run through the shell.
FsckResult run_tool(const std::string& command) {
    FsckResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    const int status = ::pclose(pipe);
    // pclose gives a wait status, from which the exit status is taken; a tool ended by a signal
    // counts as -1, and so as a failure.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string tool_failure(const std::string& what, const FsckResult& run) {
    return run.status == 0 ? ""
                           : what + " failed (" + std::to_string(run.status) + "): " + run.output;
}

// machine.ini with the [drives] line of letter set to value, the other lines as they were.
std::string set_drive_line(const std::string& ini, char letter, const std::string& value) {
    std::istringstream in(ini);
    std::string line, out, section;
    bool done = false;
    // The line goes to one of three places: over the letter's old line, at the end of the [drives]
    // section, or at the end of the text, with a [drives] header if the last section is another.
    // done keeps it to one.
    const std::string entry = std::string(1, letter) + "=" + value + "\r\n";
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // The next header closes [drives] without a line for the letter, so the new one goes
            // in just before it.
            if (section == "[drives]" && !done) {
                out += entry;
                done = true;
            }
            section = lower(line);
        } else if (section == "[drives]" && !done && line.find('=') != std::string::npos) {
            // The key is trimmed, so a line such as " c = fixed" is found for C.
            std::string key = line.substr(0, line.find('='));
            key.erase(0, key.find_first_not_of(" \t"));
            key.erase(key.find_last_not_of(" \t") + 1);
            if (lower(key) == lower(std::string(1, letter))) {
                out += entry;
                done = true;
                continue;
            }
        }
        // Lines go out with CRLF, those that came in with a bare LF too.
        out += line + "\r\n";
    }
    if (!done)
        out += (section == "[drives]" ? "" : "[drives]\r\n") + entry;
    return out;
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
        // Counted before blank lines and comments are passed over, so the number is the line's own
        // in the text.
        ++number;
        std::string error;
        auto words = tokens(line, &error);
        if (words.empty())
            continue;
        // A line that did not parse is reported and its statement not carried out; the lines after
        // it still run.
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
        if (w[0] == "drive" && w.size() == 3 && w[1].size() == 1) {
            const fs::path ini = root / "machine.ini";
            std::ofstream(ini, std::ios::binary) << set_drive_line(read_file(ini), w[1][0], w[2]);
            return {};
        }
        if (w[0] == "mkfs" && w.size() == 3) {
            // An image's path is used as written, without the case-blind search of find. The old
            // file has to go first, as mkfs.fat -C refuses one that exists. The size is in units
            // of 1024 bytes, so 1440 makes a floppy of 1474560.
            const fs::path image = root / w[1];
            std::error_code ec;
            fs::remove(image, ec);
            return tool_failure("mkfs.fat", run_tool("mkfs.fat -C " + shell_word(image.string()) +
                                                     " " + shell_word(w[2])));
        }
        if (w[0] == "mmd" && w.size() == 3)
            return tool_failure("mmd", run_tool(std::string(mtools_environment) + "mmd -i " +
                                                shell_word((root / w[1]).string()) + " " +
                                                shell_word("::" + w[2])));
        if (w[0] == "mcopy" && w.size() == 4) {
            const std::string image = shell_word((root / w[1]).string());
            // The folders on the way, those already there refused harmlessly.
            for (size_t slash = w[2].find('/'); slash != std::string::npos;
                 slash = w[2].find('/', slash + 1))
                run_tool(std::string(mtools_environment) + "mmd -i " + image + " " +
                         shell_word("::" + w[2].substr(0, slash)));
            // mcopy copies files, so the text goes through one in the machine folder, removed
            // again before the result is returned. -o lets it replace a file in the image without
            // asking.
            const fs::path bytes = root / ".mcopy-source";
            std::ofstream(bytes, std::ios::binary) << w[3];
            const FsckResult copied =
                run_tool(std::string(mtools_environment) + "mcopy -o -i " + image + " " +
                         shell_word(bytes.string()) + " " + shell_word("::" + w[2]));
            fs::remove(bytes);
            return tool_failure("mcopy", copied);
        }
        if (w[0] == "image" && w.size() == 3 && w[1].size() == 1) {
            std::string error;
            auto config = base::load_machine_config(fs::absolute(root).string(), &error);
            if (!config)
                return error;
            const char letter =
                static_cast<char>(std::toupper(static_cast<unsigned char>(w[1][0])));
            launcher::ImageReport report;
            // A failure here returns before machine.ini and the drive's folder are touched.
            if (!launcher::write_drive_image(*config, letter, (root / w[2]).string(), {}, &report,
                                             &error))
                return error;
            const char* kind =
                config->drive(letter).kind == base::DriveKind::Floppy ? "floppy" : "fixed";
            const fs::path ini = root / "machine.ini";
            std::ofstream(ini, std::ios::binary)
                << set_drive_line(read_file(ini), letter, std::string(kind) + " image " + w[2]);
            // The drive's contents are now in the image, so its folder goes.
            std::error_code ec;
            fs::remove_all(root / std::string(1, letter), ec);
            return {};
        }
        // A known word with the wrong number of arguments ends here too.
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
            // Two files that cannot be read would both be empty and so compare equal; the flags
            // rule that out.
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
        if (kind == "fsck" && w.size() == 2) {
            const FsckResult checked = fsck_image((root / w[1]).string());
            return checked.status == 0 ? "" : "fsck.fat -n says:\n" + checked.output;
        }
        // Checks run in order, so lines after this one can look at the unpacked files with text or
        // same.
        if (kind == "unpack" && w.size() == 3)
            return unpack_image((root / w[1]).string(), (root / w[2]).string());
        if (kind == "colours" && w.size() == 4) {
            std::string error;
            const std::set<uint32_t> colours = colours_of(find(root, w[1]), &error);
            if (colours.empty())
                return "cannot read the picture: " + error;
            const size_t n = colours.size();
            // Both bounds are allowed: 2 16 accepts 2 to 16 colours. The message lists the colours
            // only when there are at most 20 of them.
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
            // An empty set here means no picture was read, so it must be tested before the VGA
            // colours are taken out; afterwards empty is the good result.
            if (others.empty())
                return "cannot read the picture: " + error;
            for (uint32_t c : vga)
                others.erase(c);
            return others.empty() ? "" : "colours the VGA has not: " + shown(others);
        }
        return "unknown check statement";
    });
}

std::string missing_tools(const std::string& statements) {
    // The tool of each statement that needs one.
    const std::pair<std::string_view, std::string_view> needs[] = {
        {"mkfs", "mkfs.fat"}, {"mcopy", "mcopy"},  {"mmd", "mmd"},
        {"fsck", "fsck.fat"}, {"unpack", "mcopy"},
    };
    std::string missing;
    std::istringstream in(statements);
    std::string line;
    while (std::getline(in, line)) {
        std::string error;
        const auto words = tokens(line, &error);
        if (words.empty())
            continue;
        // mcopy serves two statements, so a tool already in the list is not looked for or named
        // again. command -v is the shell's own look-up and fails when the tool is not found.
        for (const auto& [statement, tool] : needs)
            if (words[0] == statement && missing.find(tool) == std::string::npos &&
                run_tool("command -v " + std::string(tool)).status != 0)
                missing += (missing.empty() ? "" : " ") + std::string(tool);
    }
    return missing;
}

std::string unpack_image(const std::string& image, const std::string& folder) {
    std::error_code ec;
    // Files of an earlier unpacking would otherwise mix with these.
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    // -s takes subfolders along, -n replaces without asking and -m keeps the file times. The
    // pattern is quoted so that mcopy, not the shell, expands it.
    const FsckResult copied = run_tool(std::string(mtools_environment) + "mcopy -s -n -m -i " +
                                       shell_word(image) + " '::*' " + shell_word(folder + "/"));
    // An empty image has nothing for the pattern: that is an empty tree, not a failure.
    if (copied.status == 1 && copied.output.find("\"::*\" not found") != std::string::npos)
        return {};
    return tool_failure("mcopy -s", copied);
}

FsckResult fsck_image(const std::string& image) {
    // -n has fsck.fat look without changing the image; a status other than 0 means it found errors
    // or could not run.
    return run_tool("fsck.fat -n " + shell_word(image));
}

} // namespace flows
