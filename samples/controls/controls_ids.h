// Resource and control numbers of the controls sample, shared by its script and its code.
#pragma once

#define IDD_CONTROLS 100
#define IDT_LONG_TEXT 300
#define RT_LONG_TEXT 268

#define IDC_NAME 101
#define IDC_TEXT 102
#define IDC_LIST 103
#define IDC_SHOW 104
#define IDC_ABOUT 105
#define IDC_CHOICE 106
#define IDC_EXIT 2

#define IDS_CAPTION 1
#define IDS_ABOUT 2
#define IDS_SHOW 3
#define IDS_NO_CHOICE 4
#define IDS_CHOICE 5
#define IDS_FIRST_PLACE 10
#define PLACE_COUNT 12
