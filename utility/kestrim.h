// The maintenance utility's program-wide state and the procedures its parts call on one
// another: the shell, the three operation dialogs and the file layer beneath them.
#pragma once

#include <span>

#include "common/paths.h"
#include "win16/resource.h"
#include "win16/win16.h"

namespace kestrim {

// ---- Shell ------------------------------------------------------------------------------------
extern HINSTANCE hInstance;
extern int16_t LanguageOffset;
extern HWND MainDialog;

int KESTRIM_WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);
BOOL KESTRIMWNDPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void CenterWindow(HWND window, HWND over);
void ShowSuccessBox(HWND owner);
BOOL SUCCESSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Messages ---------------------------------------------------------------------------------
// A message that does not load (or loads empty) makes its caller skip the step it belongs to.
constexpr int MessageSize = 250;
int LoadMessage(int number, char* buffer);
// Puts message number, followed by tail when given, into a dialog's message field; false when
// the message does not load, and then the field is left alone.
bool ShowMessage(HWND dialog, int field, int number, const char* tail = nullptr);
void LoadHelpText(HWND dialog, int field);

// ---- Configuration file -----------------------------------------------------------------------
// QLX4.INI in the Windows directory; empty texts when the directory cannot be had.
void GetConfigFilePath(char* path);
// A key of QLX4.INI into a UtilityPathSize buffer, empty when missing.
int ReadConfigText(const char* section, const char* key, char* value);
int ReadWorkingDirectory(char* working);
// The part of a path after its first backslash: "QLX4" for C:\QLX4, empty without one.
const char* PathAfterRoot(const char* path);
// folder, a backslash unless it is empty or ends with one, and name, into a path buffer; false
// when the whole of it does not fit (AppendWhole).
bool JoinInFolder(char* path, const char* folder, const char* name);
// The ASCII upper case of a letter; every other byte stays.
char UpperAscii(char c);

// The steps of an operation dialog.
constexpr int AskPath = 0;
constexpr int AskConfirm = 1;
constexpr int Finished = 2;

// ---- Operation dialogs ------------------------------------------------------------------------
// The backup, restore and uninstall dialogs share one procedure: WM_INITDIALOG opens the dialog,
// Cancel closes it with 2, OK runs the action of the current step, and OK in a step without an
// action closes it with 1. While *running is true (an operation that dispatches messages) OK
// and Cancel are ignored.
struct StepAction {
    int step;
    void (*action)(HWND dialog);
};
struct OperationDialog {
    void (*open)(HWND dialog);
    const int* step;
    std::span<const StepAction> actions;
    const bool* running; // null for an operation that dispatches no messages
};
BOOL OperationDialogProc(const OperationDialog& kind, HWND dialog, UINT message, WPARAM wParam);
void FocusOn(HWND dialog, int control);
// The focus on an edit field with the caret after its text.
void FocusAtEnd(HWND dialog, int field);
// Runs work under the wait cursor and gives back its result.
template <class Work>
auto WithWaitCursor(Work work) {
    SetCursor(LoadCursor(0, IDC_WAIT));
    const auto result = work();
    SetCursor(LoadCursor(0, IDC_ARROW));
    return result;
}

// ---- Backup -----------------------------------------------------------------------------------
BOOL KESTRIMBACKUPDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int BackupInstallation(char* target);
int BackupFileAction(const char* path, const char* destination);
int BackupFolderAction(const char* path, const char* destination);
constexpr int32_t BackupFreeSpaceNeeded = 250000;

// ---- Restore ----------------------------------------------------------------------------------
BOOL KESTRIMRESTOREDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int RestoreInstallation(const char* source);
int RestoreFileAction(const char* path, const char* source);
int RestoreFolderAction(const char* path, const char* source);

// ---- Uninstall --------------------------------------------------------------------------------
constexpr int UninstallAskConfirm = 0;
constexpr int UninstallFinished = 1;
BOOL KESTRIMUNINSTALLDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int RemoveInstallation();
int DeleteFileAction(const char* path, const char* context);
int RemoveFolderAction(const char* path, const char* context);
int DeleteProgramGroup();

// ---- Program group ----------------------------------------------------------------------------
extern const char ProgramGroupName[];
constexpr int DdeCommandSize = 328; // at most 327 characters
// A Program Manager command of one or two arguments; one that does not fit is not sent and
// counts as failed (-1). quoted: the arguments always put in double quotes (bit i, argument i).
int ExecuteGroupCommand(const char* opcode, const char* first, const char* second, unsigned quoted);
int RecreateProgramGroup();

// ---- Tree walker and file operations ----------------------------------------------------------
// Answers 0 to go on; anything else stops the whole walk and is handed up.
using TreeAction = int (*)(const char* path, const char* context);

constexpr int CopyBufferSize = 10000;
constexpr int CurrentDirectorySize = 128; // at most 127 characters
// The search of EmptyDirectory: read-only, folder and archive entries.
constexpr unsigned EmptySearchAttributes = 0x31;

void AppendBackslash(char* path, int size = UtilityPathSize);
int WalkTree(const char* root, const char* pattern, TreeAction file_action,
             const char* file_context, TreeAction folder_action, const char* folder_context);
int CopyWholeFile(const char* source, const char* destination);
// Two paths that name one file, however they are spelt (or, where the platform cannot say,
// the same text apart from the case of its letters).
bool NameSameFile(const char* a, const char* b);
int MakeDirectoryPath(const char* path);
int MakeFileDirectories(const char* path);
void EmptyDirectory(const char* folder);

} // namespace kestrim
