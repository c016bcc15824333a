// The installer's resource and control numbers, shared by its resource scripts and its code.
// The resource compiler reads only the #define lines here, so keep every entry in that form.
#pragma once

// ---- Languages --------------------------------------------------------------------------------
// Every dialog and text exists at its base number in English and at these offsets from it in
// the other languages; LanguageOffset holds the offset of the language chosen.
#define LANG_ENGLISH 0
#define LANG_FRENCH 1
#define LANG_GERMAN 2

// ---- Dialogs ----------------------------------------------------------------------------------
#define IDD_LANGUAGE 100 // one template for the three languages
#define IDD_USER_SETUP 110
#define IDD_RASTREL_NOTICE 115
#define IDD_LICENCE 120
#define IDD_PROGRESS 140
#define IDD_INSTALL_MODE 150
#define IDD_README 160
#define IDD_COUNTRY 170
#define IDD_SUCCESS 180

// ---- Controls ---------------------------------------------------------------------------------
// The dialog manager's own commands: Enter without a default button, and Escape.
#define IDC_OK 1
#define IDC_EXIT 2
// The language page: a button per language, in the order of the offsets.
#define IDC_ENGLISH 101
#define IDC_FRENCH (IDC_ENGLISH + LANG_FRENCH)
#define IDC_GERMAN (IDC_ENGLISH + LANG_GERMAN)
#define IDC_SPLASH 106
// The pages' button that goes on: Continue, or Accept on the licence page.
#define IDC_CONTINUE 200
// The read-me and licence pages' long text.
#define IDC_TEXT 500
#define IDC_COUNTRY_LIST 580
// The user setup page.
#define IDC_USER_NAME 301
#define IDC_WORKING 201
#define IDC_FONTS 440
#define IDC_SOFTWARE 203
#define IDC_NOTICE 400  // the rasteriser notice
#define IDC_UPGRADE 102 // the install-mode dialog
#define IDC_ADVICE 190  // the success dialog's advice on what to run next
// The progress dialog.
#define IDC_PROGRESS_BAR 900
#define IDC_PROGRESS_LINE1 4001
#define IDC_PROGRESS_LINE2 4002

// ---- The hidden main window -------------------------------------------------------------------
// Its menu's one item and the accelerator Ctrl+N give the wizard command CMD_CANCEL.
#define IDM_CANCEL 640

// ---- Texts ------------------------------------------------------------------------------------
#define IDS_READER_OFFER 200
#define IDS_READER_CAPTION 210
#define IDS_READER_FAILED 240
#define IDS_INSTALL_ERROR 250
#define IDS_CREATING_CONFIGURATION 260
#define IDS_PLEASE_WAIT 270
#define IDS_DESCRIPTION_FILE 280 // the upgrade's completion names the description file
#define IDS_ADVICE_WITHOUT_GROUP 290
#define IDS_RASTREL_UPGRADE 10000
#define IDS_RASTREL_INSTALL 10010
// The countries of purchase: one string per row of the list, each in its own language.
#define IDS_COUNTRIES 10500
#define COUNTRY_COUNT 21
#define IDS_NO_COUNTRY 11100

// ---- The message table ------------------------------------------------------------------------
// Message n is string IDS_MESSAGES + 10 * n in English, and at the language offsets from it.
#define IDS_MESSAGES 19000
#define MSG_ALREADY_RUNNING 0
#define MSG_CANT_OPEN_INI 1
#define MSG_NO_WINDOWS_DIRECTORY 3
#define MSG_FILES_MISSING 4
#define MSG_CANT_OPEN_CD_FILE 5
#define MSG_CANT_OPEN_OUTPUT 6
#define MSG_WRITE_ERROR 7
#define MSG_READ_ERROR 8
#define MSG_BLANK_USER_NAME 15
#define MSG_BLANK_WINDOWS_DIRECTORY 22
#define MSG_BLANK_WORKING 23
#define MSG_BLANK_FONTS 24
#define MSG_BLANK_CD_DRIVE 25
#define MSG_FILES_TO_REMOVE 27
#define MSG_CANT_CREATE_DIRECTORY 28
#define MSG_STOP_INSTALLATION 30
#define MSG_UPDATE_COMPLETED 32
#define MSG_ALREADY_INSTALLED 33
#define MSG_CANT_UPDATE_INI 34
#define MSG_INCOMPLETE_INSTALLATION 35
#define MSG_INSTALLATION_FAILURE 36
#define MSG_ON_HARD_DISK 37
#define MSG_EMPTY 38
#define MSG_CORRUPT_INSTALLATION 41
#define MSG_CD_FILE_NOT_FOUND 42
#define MSG_OTHER_APPLICATION 43
#define MSG_DIRECTORY_CHANGED 45
#define MSG_RESERVED_WORKING 46 // ours

// ---- Long texts -------------------------------------------------------------------------------
// Custom resources of the text type that common/text_resource.h reads.
#define RT_TEXT 268
#define IDT_README 20100
// One licence per country, in the order of the country list, whatever the language.
#define IDT_LICENCES 21000
