// Resource, command and control numbers that the shell's resource script (progman.rc) shares
// with Program Manager's and the Task List's code.
#pragma once

// Program Manager's menu commands.
#define IDM_OPEN 101
#define IDM_DELETE 102
#define IDM_PROPERTIES 103
#define IDM_RUN 104
#define IDM_EXIT_WINDOWS 105
#define IDM_MIN_ON_RUN 201
#define IDM_SAVE_SETTINGS 202
#define IDM_CASCADE 301
#define IDM_TILE 302
#define IDM_ARRANGE_ICONS 303
#define IDM_ABOUT 401
#define IDM_NEXT_GROUP 501 // Ctrl+F6, Ctrl+Tab: no menu item
// The Window menu's list of groups: one command per group, by its place in the list.
#define IDM_FIRST_GROUP 1000

// The positions of the menu bar's popups, and the fixed items of the Window popup.
#define MENU_FILE 0
#define MENU_OPTIONS 1
#define MENU_WINDOW 2
#define WINDOW_MENU_FIXED_ITEMS 3

// Dialogs and their controls.
#define IDD_RUN 100
#define IDC_RUN_COMMAND 101
#define IDC_RUN_MINIMIZED 102
#define IDD_PROPERTIES 110
#define IDC_DESCRIPTION 111
#define IDC_COMMAND 112
#define IDC_DIRECTORY 113
#define IDC_MINIMIZED 114
#define IDD_ABOUT 120
#define IDD_TASK_LIST 130
#define IDC_TASKS 131
#define IDC_SWITCH_TO 132
#define IDC_END_TASK 133
#define IDC_CASCADE 134
#define IDC_TILE 135
#define IDC_ARRANGE 136

// Strings.
#define IDS_PROGRAM_MANAGER 1
#define IDS_MAXIMIZED_CAPTION 2
#define IDS_END_SESSION 4
#define IDS_DELETE 5
#define IDS_DELETE_ITEM 6
#define IDS_DELETE_GROUP 7
#define IDS_NOT_SAVED 8
#define IDS_NOT_FOUND 10
#define IDS_PATH_NOT_FOUND 11
#define IDS_NOT_A_PROGRAM 12
#define IDS_CANNOT_START 13
#define IDS_TASK_LIST 14
#define IDS_GROUP_ENTRY 20
#define IDS_LATER_GROUP_ENTRY 21
