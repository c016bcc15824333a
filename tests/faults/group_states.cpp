/*
 * Works out two views of Program Manager's groups that can be compared after a crash: what a
 * machine's C/WINDOWS folder holds, and what the commands of a trace would have led to.
 * read_groups goes from PROGMAN.INI to the group files it lists. executed_commands recovers the
 * command strings from a trace, and states_after_each replays them on a ProgramGroups started from
 * the groups before the run. Neither path changes the machine folder.
 */
#include "group_states.h"

#include "base/codepage.h"
#include "shell/group_file.h"

#include <fstream>
#include <sstream>

namespace crash {

namespace {

namespace fs = std::filesystem;

std::string read_host(const fs::path& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    *ok = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A file of the Windows directory by its DOS name, found without regard to case.
std::optional<fs::path> windows_file(const fs::path& machine, const std::string& name) {
    // With an error code a missing C/WINDOWS gives an empty listing, and so no file, where the
    // plain form would throw.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(machine / "C" / "WINDOWS", ec))
        if (lower(entry.path().filename().string()) == lower(name))
            return entry.path();
    return std::nullopt;
}

// The group files of these machines are all in the Windows directory.
std::string bare_name(const std::string& listed) {
    // With no backslash or colon find_last_of gives npos, and npos + 1 is 0, so a bare name comes
    // back whole.
    return listed.substr(listed.find_last_of("\\:") + 1);
}

// The text of a trace's quoted string starting at text[0] == '"'; none when it is not closed.
std::optional<std::string> unquote(std::string_view text) {
    std::string out;
    for (size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"')
            return codepage::utf8_to_cp1252(out);
        if (c == '\\' && i + 1 < text.size()) {
            // n, r and t stand for control characters; any other character after a backslash
            // stands for itself, so an escaped quote does not end the text.
            char e = text[++i];
            c = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        }
        out += c;
    }
    return std::nullopt;
}

} // namespace

std::optional<Groups> read_groups(const fs::path& machine, std::string* error) {
    Groups groups;
    auto ini = windows_file(machine, "PROGMAN.INI");
    if (!ini)
        return groups;
    bool ok = false;
    const std::string text = read_host(*ini, &ok);
    for (const std::string& listed : shell::read_progman_ini(text)) {
        auto file = windows_file(machine, bare_name(listed));
        if (!file) {
            *error = "PROGMAN.INI lists " + listed + ", which is missing";
            return std::nullopt;
        }
        std::string why;
        auto group = shell::read_group_file(read_host(*file, &ok), &why);
        if (!group) {
            *error = "group file " + listed + " does not parse: " + why;
            return std::nullopt;
        }
        // Keeps the name as PROGMAN.INI gives it, with any folder, though the file was found by
        // its bare name.
        group->file_name = listed;
        groups.push_back(std::move(*group));
    }
    return groups;
}

std::string group_file_text(const fs::path& machine, const std::string& listed) {
    auto file = windows_file(machine, bare_name(listed));
    bool ok = false;
    return file ? read_host(*file, &ok) : std::string();
}

std::vector<std::string> executed_commands(std::string_view trace) {
    std::vector<std::string> commands;
    // The space at the end belongs to the prefix, so what is left starts at the quote, as unquote
    // expects. A line cut short before its closing quote adds no command.
    constexpr std::string_view prefix = "dde execute ";
    std::istringstream lines{std::string(trace)};
    std::string line;
    while (std::getline(lines, line))
        if (line.starts_with(prefix))
            if (auto command = unquote(std::string_view(line).substr(prefix.size())))
                commands.push_back(std::move(*command));
    return commands;
}

std::vector<Groups> states_after_each(const Groups& before,
                                      const std::vector<std::string>& commands) {
    shell::ProgramGroups groups;
    for (const shell::ProgramGroup& group : before)
        groups.add_loaded(group);
    std::vector<Groups> states = {before};
    // A refused command changes nothing here, as in Program Manager, unless it carried out
    // a part of its string first; either way its state is the one after it.
    for (const std::string& command : commands) {
        groups.execute(command);
        // Each state is its own copy; two commands give three states, with before first.
        states.push_back(groups.groups());
    }
    return states;
}

std::string describe(const Groups& groups) {
    if (groups.empty())
        return "no groups";
    std::string out;
    for (const shell::ProgramGroup& group : groups) {
        out += "[" + group.name + " in " + group.file_name + ":";
        for (const shell::ProgramItem& item : group.items)
            out += " " + item.title;
        out += "]";
    }
    return out;
}

} // namespace crash
