// The backup dialog: asks for the target, asks for confirmation, runs the backup with the
// wait cursor and tells the outcome in its message field.
#include "kestrim.h"

#include "kestrim_ids.h"

#include <cstring>

namespace kestrim {

namespace {

int BackupStep;
char BackupWorkingDir[UtilityPathSize];
// The target as read at the last OK of the path step; later typing is not read.
char BackupTarget[UtilityPathSize];

void Open(HWND dialog) {
    CenterWindow(dialog, MainDialog);
    ReadWorkingDirectory(BackupWorkingDir);
    if (BackupWorkingDir[0] == '\0') {
        BackupStep = Finished;
        if (ShowMessage(dialog, IDC_BACKUP_MESSAGE, IDS_BACKUP_NO_INSTALLATION))
            FocusOn(dialog, IDOK);
        return;
    }
    BackupStep = AskPath;
    if (ShowMessage(dialog, IDC_BACKUP_MESSAGE, IDS_BACKUP_ASK_TARGET)) {
        SetDlgItemText(dialog, IDC_BACKUP_PATH, "A:\\");
        FocusAtEnd(dialog, IDC_BACKUP_PATH);
    }
}

// Only the drive letters are compared here; a target without a drive fails in the backup.
void TakeTarget(HWND dialog) {
    GetDlgItemText(dialog, IDC_BACKUP_PATH, BackupTarget, sizeof BackupTarget);
    if (BackupTarget[0] != '\0')
        NormalizeDirectoryName(BackupTarget, nullptr);
    SetDlgItemText(dialog, IDC_BACKUP_PATH, BackupTarget);
    if (UpperAscii(BackupTarget[0]) == UpperAscii(BackupWorkingDir[0])) {
        if (ShowMessage(dialog, IDC_BACKUP_MESSAGE, IDS_BACKUP_SAME_DRIVE))
            FocusOn(dialog, IDOK);
        return;
    }
    if (ShowMessage(dialog, IDC_BACKUP_MESSAGE, IDS_BACKUP_ASK_TO_BEGIN)) {
        FocusOn(dialog, IDOK);
        BackupStep = AskConfirm;
    }
}

void RunBackup(HWND dialog) {
    if (!ShowMessage(dialog, IDC_BACKUP_MESSAGE, IDS_BACKUP_RUNNING, BackupTarget))
        return;
    UpdateWindow(GetDlgItem(dialog, IDC_BACKUP_MESSAGE));
    FocusOn(dialog, IDCANCEL);
    const int made = WithWaitCursor([] { return BackupInstallation(BackupTarget); });
    if (made) {
        if (ShowMessage(dialog, IDC_BACKUP_MESSAGE, IDS_BACKUP_DONE)) {
            BackupStep = Finished;
            ShowSuccessBox(dialog);
            EndDialog(dialog, 1);
        }
        return;
    }
    if (ShowMessage(dialog, IDC_BACKUP_MESSAGE, IDS_BACKUP_FAILED)) {
        FocusOn(dialog, IDC_BACKUP_PATH);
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
