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

void FocusOn(HWND dialog, int control) {
    SetFocus(GetDlgItem(dialog, control));
}

void Open(HWND dialog) {
    CenterWindow(dialog, MainDialog);
    RestoreRunning = false;
    SetDlgItemText(dialog, PathField, "A:\\");
    RestoreStep = AskPath;
    if (ShowMessage(dialog, MessageField, AskForSource)) {
        FocusOn(dialog, PathField);
        const WORD end = static_cast<WORD>(GetWindowTextLength(GetDlgItem(dialog, PathField)));
        SendDlgItemMessage(dialog, PathField, EM_SETSEL, 0, MAKELPARAM(end, end));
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
    SetCursor(LoadCursor(0, IDC_WAIT));
    RestoreRunning = true;
    const int made = RestoreInstallation(RestoreSource);
    RestoreRunning = false;
    SetCursor(LoadCursor(0, IDC_ARROW));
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

} // namespace

BOOL KESTRIMRESTOREDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        Open(dialog);
        return FALSE;
    case WM_COMMAND:
        if (wParam != IDOK && wParam != IDCANCEL)
            return FALSE;
        if (RestoreRunning)
            return TRUE;
        if (wParam == IDCANCEL)
            EndDialog(dialog, 2);
        else if (RestoreStep == AskPath)
            TakeSource(dialog);
        else if (RestoreStep == AskConfirm)
            RunRestore(dialog);
        else
            EndDialog(dialog, 1);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace kestrim
