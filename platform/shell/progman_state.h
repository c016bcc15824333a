// The program-wide state of the Program Manager stand-in and the procedures its files share.
#pragma once

#include "shell/program_groups.h"
#include "win16/win16.h"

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

struct ProgramState {
    HINSTANCE instance = 0;
    HWND main = 0;
    shell::ProgramGroups groups;
    std::vector<std::string> saved_files; // the group files on the machine as last written
    std::vector<HWND> group_windows;      // in the order of the groups
    std::string start_command;            // the command line given at start, run once
};

ProgramState& program();

// The main window's handling of WM_DDE_INITIATE, WM_DDE_EXECUTE and WM_DDE_TERMINATE.
LRESULT on_dde_message(HWND main, UINT message, WPARAM wParam, LPARAM lParam);

// Makes the group windows and their item windows anew from the groups.
void rebuild_group_windows();

// Writes the groups that changed to the machine and notes the files they now have; false
// when a write failed.
bool save_program_groups();
// Places the group windows in the main window's client area.
void layout_group_windows();
BOOL register_window_classes(HINSTANCE instance);

// Starts an item's command line; tells the user when it cannot be started.
void start_item(const shell::ProgramItem& item);

} // namespace progman
