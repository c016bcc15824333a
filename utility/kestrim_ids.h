// The utility's resource and control numbers, shared by its resource scripts and its code.
// The resource compiler reads only the #define lines here, so keep every entry in that form.
#pragma once

// ---- Languages --------------------------------------------------------------------------------
// Every dialog and text exists at its base number in English and at these offsets from it in
// the other languages; LanguageOffset holds the offset of the installation's language.
#define LANG_ENGLISH 0
#define LANG_FRENCH 1
#define LANG_GERMAN 2

// ---- Dialogs ----------------------------------------------------------------------------------
#define IDD_MAIN 200
#define IDD_BACKUP 300
#define IDD_SUCCESS 320
#define IDD_UNINSTALL 400
#define IDD_RESTORE 500

// ---- Controls ---------------------------------------------------------------------------------
// The dialog manager's own commands: Enter without a default button, and Escape.
#define IDC_OK 1
#define IDC_EXIT 2
// The main dialog.
#define IDC_BACKUP 2001
#define IDC_RESTORE 2002
#define IDC_UNINSTALL 2003
#define IDC_HELP 2004
// The operation dialogs: the message field, and the field of the drive or directory.
#define IDC_BACKUP_MESSAGE 3001
#define IDC_BACKUP_PATH 3002
#define IDC_UNINSTALL_MESSAGE 4001
#define IDC_RESTORE_MESSAGE 5001
#define IDC_RESTORE_PATH 5002

// ---- Messages ---------------------------------------------------------------------------------
// Backup
#define IDS_BACKUP_NO_INSTALLATION 3010
#define IDS_BACKUP_ASK_TARGET 3020
#define IDS_BACKUP_ASK_TO_BEGIN 3030
#define IDS_BACKUP_RUNNING 3040 // the target follows it
#define IDS_BACKUP_DONE 3050
#define IDS_BACKUP_FAILED 3060
#define IDS_BACKUP_SAME_DRIVE 3090
// Uninstall
#define IDS_UNINSTALL_NO_INSTALLATION 4010
#define IDS_UNINSTALL_ASK_TO_BEGIN 4020
#define IDS_UNINSTALL_DONE 4030
#define IDS_UNINSTALL_REFUSED 4040 // ours
// Restore
#define IDS_RESTORE_ASK_SOURCE 5020
#define IDS_RESTORE_ASK_TO_BEGIN 5030
#define IDS_RESTORE_RUNNING 5040 // the source follows it
#define IDS_RESTORE_DONE 5050
#define IDS_RESTORE_FAILED 5060
// Start-up
#define IDS_APPLICATIONS_RUNNING 5070

// ---- Long texts -------------------------------------------------------------------------------
// Custom resources of the text type that common/text_resource.h reads.
#define RT_TEXT 268
#define IDT_HELP 20000
