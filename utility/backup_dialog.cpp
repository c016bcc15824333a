// The backup dialog: asks for the target, asks for confirmation, runs the backup with the
// wait cursor and tells the outcome in its message field.
#include "kestrim.h"

#include <cstring>

namespace kestrim {

namespace {

constexpr int MessageField = 3001;
constexpr int PathField = 3002;

constexpr int NoInstallation = 3010;
constexpr int AskForTarget = 3020;
constexpr int AskToBegin = 3030;
constexpr int BackingUpTo = 3040;
constexpr int BackupDone = 3050;
constexpr int BackupFailed = 3060;
constexpr int SameDrive = 3090;

int BackupStep;
char BackupWorkingDir[UtilityPathSize];
// The target as read at the last OK of the path step; later typing is not read.
char BackupTarget[UtilityPathSize];

void Open(HWND dialog) {
    CenterWindow(dialog, MainDialog);
    ReadWorkingDirectory(BackupWorkingDir);
    if (BackupWorkingDir[0] == '\0') {
        BackupStep = Finished;
        if (ShowMessage(dialog, MessageField, NoInstallation))
            FocusOn(dialog, IDOK);
        return;
    }
    BackupStep = AskPath;
    if (ShowMessage(dialog, MessageField, AskForTarget)) {
        SetDlgItemText(dialog, PathField, "A:\\");
        FocusAtEnd(dialog, PathField);
    }
}

// Only the drive letters are compared here; a target without a drive fails in the backup.
void TakeTarget(HWND dialog) {
    GetDlgItemText(dialog, PathField, BackupTarget, sizeof BackupTarget);
    if (BackupTarget[0] != '\0')
        NormalizeDirectoryName(BackupTarget, nullptr);
    SetDlgItemText(dialog, PathField, BackupTarget);
    if (UpperAscii(BackupTarget[0]) == UpperAscii(BackupWorkingDir[0])) {
        if (ShowMessage(dialog, MessageField, SameDrive))
            FocusOn(dialog, IDOK);
        return;
    }
    if (ShowMessage(dialog, MessageField, AskToBegin)) {
        FocusOn(dialog, IDOK);
        BackupStep = AskConfirm;
    }
}

void RunBackup(HWND dialog) {
    if (!ShowMessage(dialog, MessageField, BackingUpTo, BackupTarget))
        return;
    UpdateWindow(GetDlgItem(dialog, MessageField));
    FocusOn(dialog, IDCANCEL);
    const int made = WithWaitCursor([] { return BackupInstallation(BackupTarget); });
    if (made) {
        if (ShowMessage(dialog, MessageField, BackupDone)) {
            BackupStep = Finished;
            ShowSuccessBox(dialog);
            EndDialog(dialog, 1);
        }
        return;
    }
    if (ShowMessage(dialog, MessageField, BackupFailed)) {
        FocusOn(dialog, PathField);
        BackupStep = AskPath;
    }
}

constexpr StepAction BackupActions[] = {{AskPath, TakeTarget}, {AskConfirm, RunBackup}};
constexpr OperationDialog BackupDialog{Open, &BackupStep, BackupActions, nullptr};

} // namespace

BOOL KESTRIMBACKUPDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    return OperationDialogProc(BackupDialog, dialog, message, wParam);
}

} // namespace kestrim
