// The restore dialog: asks for the source, asks for confirmation, runs the restore with the
// wait cursor and tells the outcome in its message field.
#include "kestrim.h"

namespace kestrim {

namespace {

constexpr int MessageField = 5001;
constexpr int PathField = 5002;

constexpr int AskForSource = 5020;
constexpr int AskToBegin = 5030;
constexpr int RestoringFrom = 5040;
constexpr int RestoreDone = 5050;
constexpr int RestoreFailed = 5060;

int RestoreStep;
// The source as read at the last OK of the path step; later typing is not read.
char RestoreSource[UtilityPathSize];
// The group re-creation dispatches messages while it waits for Program Manager; the buttons
// are ignored until the restore is over, so that a second OK cannot start it once more.
bool RestoreRunning;

void Open(HWND dialog) {
    CenterWindow(dialog, MainDialog);
    RestoreRunning = false;
    SetDlgItemText(dialog, PathField, "A:\\");
    RestoreStep = AskPath;
    if (ShowMessage(dialog, MessageField, AskForSource)) {
        FocusAtEnd(dialog, PathField);
    }
}

void TakeSource(HWND dialog) {
    GetDlgItemText(dialog, PathField, RestoreSource, sizeof RestoreSource);
    if (RestoreSource[0] != '\0')
        NormalizeDirectoryName(RestoreSource, nullptr);
    SetDlgItemText(dialog, PathField, RestoreSource);
    if (ShowMessage(dialog, MessageField, AskToBegin)) {
        FocusOn(dialog, IDOK);
        RestoreStep = AskConfirm;
    }
}

void RunRestore(HWND dialog) {
    if (!ShowMessage(dialog, MessageField, RestoringFrom, RestoreSource))
        return;
    UpdateWindow(GetDlgItem(dialog, MessageField));
    FocusOn(dialog, IDCANCEL);
    RestoreRunning = true;
    const int made = WithWaitCursor([] { return RestoreInstallation(RestoreSource); });
    RestoreRunning = false;
    if (made) {
        if (ShowMessage(dialog, MessageField, RestoreDone)) {
            FocusOn(dialog, IDOK);
            RestoreStep = Finished;
            EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
            ShowSuccessBox(dialog);
            EndDialog(dialog, 1);
        }
        return;
    }
    if (ShowMessage(dialog, MessageField, RestoreFailed)) {
        FocusOn(dialog, PathField);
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
