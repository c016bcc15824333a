// Resource and control numbers of the controls sample, shared by its script and its code.
#pragma once

// Numbers of the dialog, its controls and its strings. The code counts through three runs that
// must stay consecutive: place strings 10 to 21, size strings 40 to 42 and size buttons 121 to
// 123.
#define IDD_CONTROLS 100
#define IDT_LONG_TEXT 300
#define RT_LONG_TEXT 268

#define IDC_NAME 101
#define IDC_TEXT 102
#define IDC_LIST 103
#define IDC_SHOW 104
#define IDC_ABOUT 105
#define IDC_CHOICE 106
// The same number as IDCANCEL, so Escape and Close arrive as this command too.
#define IDC_EXIT 2
#define IDC_STYLE_BOX 110
#define IDC_BOLD 111
#define IDC_ITALIC 112
#define IDC_UNDERLINE 113
#define IDC_SIZE_BOX 120
#define IDC_SMALL 121
#define IDC_MEDIUM 122
#define IDC_LARGE 123
#define IDC_STYLE 130

#define IDS_CAPTION 1
#define IDS_ABOUT 2
#define IDS_SHOW 3
#define IDS_NO_CHOICE 4
#define IDS_CHOICE 5
#define IDS_FIRST_PLACE 10
#define PLACE_COUNT 12
#define IDS_STYLE 30
#define IDS_PLAIN 31
#define IDS_BOLD 32
#define IDS_ITALIC 33
#define IDS_UNDERLINED 34
#define IDS_PARTLY_UNDERLINED 35
#define IDS_FIRST_SIZE 40
#define SIZE_COUNT 3
