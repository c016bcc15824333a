/*
 * Keeps the list of program groups in memory and changes it, either by carrying out group commands
 * or through index-based edits for the window code. Command text is parsed first, then each
 * command is looked up by name in a table, checked for argument count and control characters, and
 * handed to its handler, which returns an empty string on success or the reason for failure. The
 * handlers share m_active, the index of the active group: CreateGroup sets it, ShowGroup may, and
 * AddItem adds to that group, so the order of commands matters. Removing a group must therefore
 * keep that index in step.
 */
#include "shell/program_groups.h"

#include "shell/blanks.h"
#include "shell/decimal.h"
#include "shell/names.h"

#include <algorithm>

namespace shell {

namespace {

// A group file a caller names, in the Windows directory or along a path, must be a group
// file: an 8.3 name ending in .GRP, so that no command can make Program Manager overwrite, or
// later delete, another kind of file.
bool acceptable_group_file(std::string_view path) {
    // The colon counts as a separator too, so a drive-relative "C:MAIN.GRP" is judged by
    // "MAIN.GRP" alone.
    const size_t last = path.find_last_of("\\/:");
    const std::string_view file = last == std::string_view::npos ? path : path.substr(last + 1);
    // Searching for the first dot means the whole rest must equal the extension: "MAIN.OLD.GRP"
    // yields ".OLD.GRP" and is refused. Its position is also the length of the base name, so 0
    // means no name and 9, as in "ACCESSORY.GRP", is too long.
    const size_t dot = file.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot > 8 ||
        !same_name(file.substr(dot), ".GRP"))
        return false;
    for (char c : file.substr(0, dot)) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_' && c != '-')
            return false;
    }
    return true;
}

// Blanks around a name are no part of it, whether the command quoted it or not.
std::string trimmed(std::string_view text) {
    return std::string(trim(text));
}

// The effect of ShowGroup's show commands 1 to 8, numbered as ShowWindow's: the window's
// new state (none: as it was) and whether the group becomes the active one.
struct ShowEffect {
    std::optional<GroupWindow> window;
    bool activates;
};
// Looked up with the command number minus one, so the rows must stay in this order: ShowGroup with
// 3 reads row 2, maximised and active.
const ShowEffect show_effects[] = {
    {GroupWindow::Normal, true},     // 1 restore and activate
    {GroupWindow::Minimized, true},  // 2 minimise, active
    {GroupWindow::Maximized, true},  // 3 maximise, active
    {GroupWindow::Normal, false},    // 4 restore, not activated
    {std::nullopt, true},            // 5 show as it is, active
    {GroupWindow::Minimized, false}, // 6 minimise
    {GroupWindow::Minimized, false}, // 7 minimise, not activated
    {std::nullopt, false},           // 8 show as it is, not activated
};

// An omitted (empty) argument takes the default.
std::optional<int> number_or(const std::vector<std::string>& arguments, size_t index, int fallback,
                             int low, int high) {
    // An empty result means that an argument was given but not accepted, which callers must tell
    // apart from an omitted one.
    if (index >= arguments.size() || arguments[index].empty()) {
        return fallback;
    }
    return parse_decimal(arguments[index], low, high);
}

std::string text_or_empty(const std::vector<std::string>& arguments, size_t index) {
    return index < arguments.size() ? arguments[index] : std::string();
}

// The title of an item added without one: its program's file name without the extension.
std::string default_title(std::string_view command_line) {
    // For "C:\WINDOWS\NOTEPAD.EXE README.TXT" the cut at the first blank leaves the program's
    // path, the last separator leaves "NOTEPAD.EXE", and the last dot leaves "NOTEPAD".
    std::string_view program = command_line.substr(0, command_line.find(' '));
    size_t slash = program.find_last_of("\\/:");
    if (slash != std::string_view::npos) {
        program.remove_prefix(slash + 1);
    }
    size_t dot = program.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
        program = program.substr(0, dot);
    }
    // Nothing is left when the line starts with a blank or the program part ends in a separator;
    // the whole command line then serves, so a command line that is not empty gives a title that
    // is not empty.
    return std::string(program.empty() ? command_line : program);
}

bool has_control_character(std::string_view text) {
    // Without the cast, a platform with signed char would see accented letters above 0x7F as
    // negative and take them for control characters.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

} // namespace

// Each row gives the name, the fewest and most arguments, and the handler. Handlers index their
// required arguments without a check of their own, so lowering a minimum here needs a matching
// change there: ShowGroup reads arguments[1] because its minimum is 2.
const ProgramGroups::Opcode ProgramGroups::opcodes[] = {
    {"CreateGroup", 1, 2, &ProgramGroups::create_group},
    {"DeleteGroup", 1, 1, &ProgramGroups::delete_group},
    {"ShowGroup", 2, 2, &ProgramGroups::show_group},
    {"AddItem", 1, 9, &ProgramGroups::add_item},
};

ExecuteResult ProgramGroups::execute(std::string_view command_text) {
    ParseResult parsed = parse_commands(command_text);
    if (!parsed.ok()) {
        // A syntax error stops the whole text before its first command runs, so the count carried
        // out is 0.
        return {false, 0,
                "at " + std::to_string(parsed.error->offset) + ": " + parsed.error->message};
    }
    return execute(parsed.commands);
}

ExecuteResult ProgramGroups::execute(const std::vector<Command>& commands) {
    ExecuteResult result;
    for (const Command& command : commands) {
        const Opcode* opcode = nullptr;
        for (const Opcode& candidate : opcodes) {
            if (same_name(candidate.name, command.opcode)) {
                opcode = &candidate;
            }
        }
        std::string reason;
        if (opcode == nullptr) {
            reason = "unknown command";
        } else if (command.arguments.size() < opcode->min_arguments ||
                   command.arguments.size() > opcode->max_arguments) {
            reason = "wrong number of arguments";
        } else if (std::any_of(command.arguments.begin(), command.arguments.end(),
                               has_control_character)) {
            // Names and paths end up in files and on screen, one per line.
            reason = "control character in an argument";
        } else {
            reason = (this->*opcode->handler)(command.arguments);
        }
        // The first failure ends the run, but nothing is rolled back: if the second of three
        // commands fails, the first one's change stays, carried_out is 1 and the third is not
        // tried.
        if (!reason.empty()) {
            result.ok = false;
            result.reason = command.opcode + ": " + reason;
            return result;
        }
        ++result.carried_out;
    }
    return result;
}

// The pointer leads into m_groups, so adding or removing a group can leave it dangling; use it
// before the next such change.
const ProgramGroup* ProgramGroups::find(std::string_view name) const {
    auto index = index_of(name);
    return index ? &m_groups[*index] : nullptr;
}

const ProgramGroup* ProgramGroups::active_group() const {
    return m_active ? &m_groups[*m_active] : nullptr;
}

// Appending leaves the active index valid, and the added group does not become active. An empty or
// already used name is refused, since commands find groups by name.
bool ProgramGroups::add_loaded(ProgramGroup group) {
    if (group.name.empty() || index_of(group.name)) {
        return false;
    }
    m_groups.push_back(std::move(group));
    return true;
}

std::optional<size_t> ProgramGroups::index_of(std::string_view name) const {
    const std::string wanted = trimmed(name);
    for (size_t i = 0; i < m_groups.size(); ++i) {
        if (same_name(m_groups[i].name, wanted)) {
            return i;
        }
    }
    return std::nullopt;
}

// Up to eight letters and digits of the name, with a number in place of the last ones when
// another group has the file already.
std::string ProgramGroups::unused_file_name(std::string_view group_name) const {
    // Characters other than ASCII letters and digits are skipped, so "My Games" gives "MYGAMES",
    // and a name without any falls back to "GROUP".
    std::string base;
    for (char c : group_name) {
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if ((letter || (c >= '0' && c <= '9')) && base.size() < 8) {
            base += c;
        }
    }
    base = upper_name(base);
    if (base.empty()) {
        base = "GROUP";
    }
    std::string candidate = base + ".GRP";
    for (int n = 1; file_taken(candidate); ++n) {
        std::string suffix = std::to_string(n);
        // The base is shortened to make room for the number, keeping the name within eight
        // characters: "PROGRAMS" becomes "PROGRAM1", and with 10 it becomes "PROGRA10".
        candidate = base.substr(0, 8 - suffix.size()) + suffix + ".GRP";
    }
    return candidate;
}

bool ProgramGroups::file_taken(std::string_view file_name) const {
    auto same = [&](const std::string& file) { return same_name(file, file_name); };
    // Names in m_unloaded count as taken as well, so a new group is not given one of them.
    return std::any_of(m_groups.begin(), m_groups.end(),
                       [&](const ProgramGroup& g) { return same(g.file_name); }) ||
           std::any_of(m_unloaded.begin(), m_unloaded.end(), same);
}

std::string ProgramGroups::create_group(const std::vector<std::string>& arguments) {
    const std::string name = trimmed(arguments[0]);
    if (name.empty()) {
        return "no group name";
    }
    // Creating a group that exists counts as success and just makes it active; a file name given
    // with it is ignored.
    if (auto index = index_of(name)) {
        m_active = index;
        return {};
    }
    ProgramGroup group;
    group.name = name;
    const std::string file = trimmed(text_or_empty(arguments, 1));
    // Checked before the group is appended, so a refusal leaves both the list and the active group
    // as they were.
    if (!file.empty() && (!acceptable_group_file(file) || file_taken(file)))
        return "not a group file of its own: " + file;
    group.file_name = file.empty() ? unused_file_name(name) : file;
    m_groups.push_back(std::move(group));
    m_active = m_groups.size() - 1;
    return {};
}

std::string ProgramGroups::delete_group(const std::vector<std::string>& arguments) {
    auto index = index_of(arguments[0]);
    if (!index) {
        return "no such group";
    }
    remove_group(*index);
    return {};
}

// This also makes the group active, unlike set_placement. A caller changing several groups must
// therefore set the one that should end up active last, as progman::show_group does.
bool ProgramGroups::set_window(size_t index, GroupWindow window) {
    if (index >= m_groups.size()) {
        return false;
    }
    m_groups[index].window = window;
    m_active = index;
    return true;
}

bool ProgramGroups::activate(size_t index) {
    if (index >= m_groups.size()) {
        return false;
    }
    m_active = index;
    return true;
}

bool ProgramGroups::set_placement(size_t index, std::optional<GroupPlacement> placement) {
    if (index >= m_groups.size()) {
        return false;
    }
    m_groups[index].placement = placement;
    return true;
}

// Edits made this way do not pass through execute, so the checks on the command line, title and
// directory are made here. On false the old item is untouched.
bool ProgramGroups::replace_item(size_t group, size_t item, ProgramItem changed) {
    if (group >= m_groups.size() || item >= m_groups[group].items.size() ||
        changed.command_line.empty() || has_control_character(changed.command_line) ||
        has_control_character(changed.title) || has_control_character(changed.default_directory)) {
        return false;
    }
    if (changed.title.empty()) {
        changed.title = default_title(changed.command_line);
    }
    m_groups[group].items[item] = std::move(changed);
    return true;
}

bool ProgramGroups::remove_item(size_t group, size_t item) {
    if (group >= m_groups.size() || item >= m_groups[group].items.size()) {
        return false;
    }
    auto& items = m_groups[group].items;
    // Later items move down by one, so item indexes a caller noted earlier, such as those stored
    // in the item windows, no longer match until they are made anew.
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(item));
    return true;
}

bool ProgramGroups::remove_group(size_t index) {
    if (index >= m_groups.size()) {
        return false;
    }
    m_groups.erase(m_groups.begin() + static_cast<std::ptrdiff_t>(index));
    // Nothing is active after the active group goes; AddItem needs a CreateGroup first.
    if (m_active == index) {
        m_active.reset();
    } else if (m_active && *m_active > index) {
        // The active group has moved down one place: with group 3 active, removing group 1 makes
        // its index 2.
        --*m_active;
    }
    return true;
}

std::string ProgramGroups::show_group(const std::vector<std::string>& arguments) {
    auto index = index_of(arguments[0]);
    if (!index) {
        return "no such group";
    }
    auto command = parse_decimal(arguments[1], 1, 8);
    if (!command) {
        return "show command not 1 to 8";
    }
    const ShowEffect& effect = show_effects[*command - 1];
    // Commands 5 and 8 carry no state, so the window stays as it was, while 4, 6, 7 and 8 leave
    // the active group alone.
    if (effect.window) {
        m_groups[*index].window = *effect.window;
    }
    if (effect.activates) {
        m_active = index;
    }
    return {};
}

std::string ProgramGroups::add_item(const std::vector<std::string>& arguments) {
    if (!m_active) {
        return "no active group";
    }
    ProgramGroup& group = m_groups[*m_active];
    if (group.items.size() >= max_items_per_group) {
        return "group full";
    }
    // The item is built apart and appended only after every argument has passed, so a failed
    // AddItem leaves the group unchanged.
    ProgramItem item;
    item.command_line = arguments[0];
    if (item.command_line.empty()) {
        return "no command line";
    }
    item.title = text_or_empty(arguments, 1);
    if (item.title.empty()) {
        item.title = default_title(item.command_line);
    }
    item.icon_path = text_or_empty(arguments, 2);
    auto icon_index = number_or(arguments, 3, 0, 0, 32767);
    if (!icon_index) {
        return "bad icon index";
    }
    item.icon_index = *icon_index;
    // X and Y come together; both omitted lets the window place the item.
    std::string x = text_or_empty(arguments, 4);
    std::string y = text_or_empty(arguments, 5);
    if (!x.empty() || !y.empty()) {
        // Parsed directly rather than through number_or, so a missing coordinate does not quietly
        // become 0 when the other one is given.
        auto px = parse_decimal(x, -32768, 32767);
        auto py = parse_decimal(y, -32768, 32767);
        if (!px || !py) {
            return "bad position";
        }
        item.position = ItemPosition{*px, *py};
    }
    item.default_directory = text_or_empty(arguments, 6);
    auto hot_key = number_or(arguments, 7, 0, 0, 65535);
    auto minimize = number_or(arguments, 8, 0, 0, 1);
    if (!hot_key || !minimize) {
        return !hot_key ? "bad hot key" : "bad minimise flag";
    }
    item.hot_key = *hot_key;
    item.minimize = *minimize != 0;
    group.items.push_back(std::move(item));
    return {};
}

} // namespace shell
