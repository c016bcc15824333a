// Program Manager's groups and the effect of each command of its language on them.
#pragma once

#include "shell/command_parser.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

constexpr size_t max_items_per_group = 50;

enum class GroupWindow { Normal, Minimized, Maximized };

struct ItemPosition {
    int x = 0;
    int y = 0;
    bool operator==(const ItemPosition&) const = default;
};

// Where a group window stands in Program Manager's window when it is neither minimised nor
// maximised, in that window's client coordinates.
struct GroupPlacement {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const GroupPlacement&) const = default;
};

struct ProgramItem {
    std::string command_line;
    std::string title;
    std::string icon_path; // empty: the program's own icon
    int icon_index = 0;
    std::optional<ItemPosition> position; // none: placed automatically
    std::string default_directory;
    int hot_key = 0;
    bool minimize = false; // run minimised
    bool operator==(const ProgramItem&) const = default;
};

struct ProgramGroup {
    std::string name;
    std::string file_name; // the group file, as CreateGroup named it or made from the name
    GroupWindow window = GroupWindow::Normal;
    std::optional<GroupPlacement> placement; // none: Program Manager places it
    std::vector<ProgramItem> items;
    bool operator==(const ProgramGroup&) const = default;
};

// What a command string came to. A string that does not parse carries out nothing; else
// the commands run in order and the first that fails stops the rest.
struct ExecuteResult {
    bool ok = true;
    size_t carried_out = 0; // commands that succeeded before the failure (all when ok)
    std::string reason;     // why the string was refused or the failing command failed
};

class ProgramGroups {
  public:
    ExecuteResult execute(std::string_view command_text);
    ExecuteResult execute(const std::vector<Command>& commands);

    const std::vector<ProgramGroup>& groups() const { return m_groups; }
    // By name, without regard to case; null when there is none.
    const ProgramGroup* find(std::string_view name) const;
    // The group that AddItem fills: the one last created or shown with activation.
    const ProgramGroup* active_group() const;

    // A group read back from its file, added at the end; none becomes active. False when
    // its name is taken.
    bool add_loaded(ProgramGroup group);

    // Group files that PROGMAN.INI lists but that could not be read this time (a damaged
    // file, a floppy not in its drive): they stay listed, and no new group takes their names.
    void keep_unloaded(std::string file_name) { m_unloaded.push_back(std::move(file_name)); }
    const std::vector<std::string>& unloaded() const { return m_unloaded; }

    // Whether a file name is a group's, loaded or kept.
    bool file_taken(std::string_view file_name) const;

    // What the user does in Program Manager's window, rather than through commands. Each
    // answers false for a group or item that is not there and changes nothing then.
    // The user restored, maximised or minimised a group's window; it becomes the active group.
    bool set_window(size_t index, GroupWindow window);
    // The user went to a group's window: AddItem fills it from now on.
    bool activate(size_t index);
    // The user moved or sized a group's window, or Program Manager arranged it.
    bool set_placement(size_t index, std::optional<GroupPlacement> placement);
    // The user changed an item's properties; an empty title becomes the program's name, as
    // AddItem makes it. False too for an empty command line.
    bool replace_item(size_t group, size_t item, ProgramItem changed);
    bool remove_item(size_t group, size_t item);
    bool remove_group(size_t index);

  private:
    // An empty reason is success.
    using Handler = std::string (ProgramGroups::*)(const std::vector<std::string>&);
    struct Opcode {
        const char* name;
        size_t min_arguments;
        size_t max_arguments;
        Handler handler;
    };
    static const Opcode opcodes[];

    std::string create_group(const std::vector<std::string>& arguments);
    std::string delete_group(const std::vector<std::string>& arguments);
    std::string show_group(const std::vector<std::string>& arguments);
    std::string add_item(const std::vector<std::string>& arguments);

    std::optional<size_t> index_of(std::string_view name) const;
    std::string unused_file_name(std::string_view group_name) const;

    std::vector<ProgramGroup> m_groups;
    std::vector<std::string> m_unloaded;
    std::optional<size_t> m_active;
};

} // namespace shell
