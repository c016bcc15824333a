// The uninstall dialog: asks for confirmation, then removes everything and reports success
// whatever could not be removed.
#include "kestrim.h"

#include "kestrim_ids.h"

namespace kestrim {

namespace {

int UninstallStep;
// Program Manager's answer is awaited with messages dispatched; the buttons are ignored until
// the removal and its success box are over.
bool UninstallRunning;

void Open(HWND dialog) {
    CenterWindow(dialog, MainDialog);
    UninstallRunning = false;
    char working[UtilityPathSize];
    ReadWorkingDirectory(working);
    if (working[0] == '\0') {
        UninstallStep = UninstallFinished;
        if (ShowMessage(dialog, IDC_UNINSTALL_MESSAGE, IDS_UNINSTALL_NO_INSTALLATION))
            FocusOn(dialog, IDOK);
        return;
    }
    UninstallStep = UninstallAskConfirm;
    if (ShowMessage(dialog, IDC_UNINSTALL_MESSAGE, IDS_UNINSTALL_ASK_TO_BEGIN))
        FocusOn(dialog, IDOK);
}

// The success message stands before anything is removed: the removal reports nothing. A
// working directory the removal would take the system with is refused before that.
void RunUninstall(HWND dialog) {
    char working[UtilityPathSize];
    ReadWorkingDirectory(working);
    if (IsReservedDirectory(working)) {
        if (!ShowMessage(dialog, IDC_UNINSTALL_MESSAGE, IDS_UNINSTALL_REFUSED))
            return;
        FocusOn(dialog, IDOK);
        UninstallStep = UninstallFinished;
        return;
    }
    if (!ShowMessage(dialog, IDC_UNINSTALL_MESSAGE, IDS_UNINSTALL_DONE))
        return;
    FocusOn(dialog, IDOK);
    UninstallStep = UninstallFinished;
    UninstallRunning = true;
    WithWaitCursor(RemoveInstallation);
    ShowSuccessBox(dialog);
    UninstallRunning = false;
    EndDialog(dialog, 1);
}

constexpr StepAction UninstallActions[] = {{UninstallAskConfirm, RunUninstall}};
constexpr OperationDialog UninstallDialog{Open, &UninstallStep, UninstallActions,
                                          &UninstallRunning};

} // namespace

BOOL KESTRIMUNINSTALLDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    return OperationDialogProc(UninstallDialog, dialog, message, wParam);
}

} // namespace kestrim
