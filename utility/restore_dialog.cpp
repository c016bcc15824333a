// The restore dialog: asks for the source, asks for confirmation, runs the restore with the
// wait cursor and tells the outcome in its message field.
#include "kestrim.h"

#include "kestrim_ids.h"

namespace kestrim {

namespace {

int RestoreStep;
// The source as read at the last OK of the path step; later typing is not read.
char RestoreSource[UtilityPathSize];
// The group re-creation dispatches messages while it waits for Program Manager; the buttons
// are ignored until the restore is over, so that a second OK cannot start it once more.
bool RestoreRunning;

void Open(HWND dialog) {
    CenterWindow(dialog, MainDialog);
    RestoreRunning = false;
    SetDlgItemText(dialog, IDC_RESTORE_PATH, "A:\\");
    RestoreStep = AskPath;
    if (ShowMessage(dialog, IDC_RESTORE_MESSAGE, IDS_RESTORE_ASK_SOURCE)) {
        FocusAtEnd(dialog, IDC_RESTORE_PATH);
    }
}

void TakeSource(HWND dialog) {
    GetDlgItemText(dialog, IDC_RESTORE_PATH, RestoreSource, sizeof RestoreSource);
    if (RestoreSource[0] != '\0')
        NormalizeDirectoryName(RestoreSource, nullptr);
    SetDlgItemText(dialog, IDC_RESTORE_PATH, RestoreSource);
    if (ShowMessage(dialog, IDC_RESTORE_MESSAGE, IDS_RESTORE_ASK_TO_BEGIN)) {
        FocusOn(dialog, IDOK);
        RestoreStep = AskConfirm;
    }
}

void RunRestore(HWND dialog) {
    if (!ShowMessage(dialog, IDC_RESTORE_MESSAGE, IDS_RESTORE_RUNNING, RestoreSource))
        return;
    UpdateWindow(GetDlgItem(dialog, IDC_RESTORE_MESSAGE));
    FocusOn(dialog, IDCANCEL);
    RestoreRunning = true;
    const int made = WithWaitCursor([] { return RestoreInstallation(RestoreSource); });
    RestoreRunning = false;
    if (made) {
        if (ShowMessage(dialog, IDC_RESTORE_MESSAGE, IDS_RESTORE_DONE)) {
            FocusOn(dialog, IDOK);
            RestoreStep = Finished;
            EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
            ShowSuccessBox(dialog);
            EndDialog(dialog, 1);
        }
        return;
    }
    if (ShowMessage(dialog, IDC_RESTORE_MESSAGE, IDS_RESTORE_FAILED)) {
        FocusOn(dialog, IDC_RESTORE_PATH);
        RestoreStep = AskPath;
    }
}

constexpr StepAction RestoreActions[] = {{AskPath, TakeSource}, {AskConfirm, RunRestore}};
constexpr OperationDialog RestoreDialog{Open, &RestoreStep, RestoreActions, &RestoreRunning};

} // namespace

BOOL KESTRIMRESTOREDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    return OperationDialogProc(RestoreDialog, dialog, message, wParam);
}

} // namespace kestrim
