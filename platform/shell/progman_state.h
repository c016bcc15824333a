// The program-wide state of the Program Manager stand-in and the procedures its files share.
#pragma once

#include "shell/program_groups.h"
#include "win16/win16.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace progman {

constexpr const char* main_class = "PMMain";
constexpr const char* group_class = "PMGroup";
constexpr const char* item_class = "PMItem";
constexpr const char* main_caption = "Program Manager";
constexpr const char* dde_name = "PROGMAN";
// Posted to the main window at start when Program Manager was given a program to run.
constexpr UINT wm_start_command = WM_USER + 100;
constexpr UINT wm_rebuild_groups = WM_USER + 101; // the group windows are made anew

// Options and Program Manager's own place, kept in PROGMAN.INI's [Settings].
struct Settings {
    bool save_settings = true;  // Save Settings on Exit
    bool min_on_run = false;    // Minimize on Use
    std::optional<RECT> window; // the main window's normal place; none: the default
    int show = SW_SHOWNORMAL;   // SW_SHOWNORMAL, SW_SHOWMAXIMIZED or SW_SHOWMINIMIZED
};

struct ProgramState {
    HINSTANCE instance = 0;
    HWND main = 0;
    HMENU menu = 0;
    HACCEL keys = 0;
    shell::ProgramGroups groups;
    std::vector<std::string> saved_files; // the group files on the machine as last written
    std::vector<HWND> group_windows;      // in the order of the groups
    std::string start_command;            // the command line given at start, run once
    Settings settings;
    Settings settings_at_start; // what PROGMAN.INI held, so that only a change is written
    RECT normal_place{};        // the main window's last place when neither minimised nor maximised
    // The item last selected in each group, by the group's name in capitals: the selection a
    // group keeps while another has the keyboard, or another program is in front.
    std::map<std::string, size_t> selected;
    // Where the user moved a group's icon to, by the group's name in capitals, until Arrange
    // Icons lines the icons up again.
    std::map<std::string, POINT> icon_places;
    bool arranging = false; // Program Manager moves its group windows itself: not the user
    bool saved_at_exit = false;
};

ProgramState& program();

// A text of the shell's string table.
std::string load_text(UINT id);
// A text of the string table with its %s (and then %u) filled.
std::string format_text(UINT id, const std::string& value, unsigned number = 0);

// The main window's handling of WM_DDE_INITIATE, WM_DDE_EXECUTE and WM_DDE_TERMINATE.
LRESULT on_dde_message(HWND main, UINT message, WPARAM wParam, LPARAM lParam);
// The main window's WM_COMMAND from its menu, its keys and the Window menu's groups.
void on_command(HWND main, UINT command);
// Greys the File menu's commands that have nothing to work on, checks the options: as the
// popup at that place of the menu bar opens, and for all of them with refresh_menu.
void update_menu(HMENU popup, int position);
void refresh_menu();

// Makes the group windows and their item windows anew from the groups.
void rebuild_group_windows();
// The Window menu's list of groups, the active one checked, and the main window's caption,
// which names a maximised active group.
void update_group_list();
// Writes the groups that changed to the machine and notes the files they now have; false
// when a write failed.
bool save_program_groups();
BOOL register_window_classes(HINSTANCE instance);

// The group windows in Program Manager's window: the minimised ones as icons along the bottom,
// a maximised one over the rest, the others where they were placed, and those never placed
// tiled in the space left.
void layout_group_windows();
// Window menu and keys: cascade or tile the groups that are not minimised (each then has a
// place of its own), line the icons up.
void cascade_groups();
void tile_groups();
void arrange_icons();
// The titles below the group icons, drawn in the main window's client area.
void paint_icon_titles(HDC dc);

// The group, and within it the item, that the keyboard works on: the active group, and the
// item last selected in it (none for a minimised or empty group).
struct Selection {
    size_t group = 0;
    std::optional<size_t> item;
};
std::optional<Selection> selection();
// Gives the keyboard to a group: its selected item, or the group's window itself.
void focus_group(size_t group);
void remember_selection(size_t group, size_t item);
// Changes a group's window state from the user's command (the system menu, the buttons, a
// double click, the Window menu); the windows are made anew after the message at hand.
void show_group(size_t group, shell::GroupWindow window);

// Starts an item's command line, a document through WIN.INI's [Extensions]; tells the user
// when it cannot be started. True when it started.
bool start_item(const shell::ProgramItem& item);

// PROGMAN.INI's [Settings], read at start and written when Windows ends if they changed.
Settings read_settings();
void write_options(const Settings& settings);
void write_window_place(const Settings& settings);
// What Save Settings on Exit keeps: the main window's place and the groups' windows.
void save_settings_on_exit();

// Exit Windows: asks "This will end your Windows session." and, on OK, ends every program.
void ask_to_end_session(HWND main);

// The dialogs of the File and Help menus.
void run_dialog(HWND main);
void properties_dialog(HWND main, size_t group, size_t item);
void about_dialog(HWND main);

} // namespace progman
