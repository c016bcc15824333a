// The procedure the three operation dialogs share, and the focus moves they all make.
#include "kestrim.h"

namespace kestrim {

void FocusOn(HWND dialog, int control) {
    SetFocus(GetDlgItem(dialog, control));
}

void FocusAtEnd(HWND dialog, int field) {
    FocusOn(dialog, field);
    const WORD end = static_cast<WORD>(GetWindowTextLength(GetDlgItem(dialog, field)));
    // Equal start and end select nothing, so only the caret moves: for "A:\" both are 3.
    SendDlgItemMessage(dialog, field, EM_SETSEL, 0, MAKELPARAM(end, end));
}

BOOL OperationDialogProc(const OperationDialog& kind, HWND dialog, UINT message, WPARAM wParam) {
    switch (message) {
    case WM_INITDIALOG:
        kind.open(dialog);
        // FALSE keeps the focus that open has set; after TRUE the dialog manager would move it to
        // its default control.
        return FALSE;
    case WM_COMMAND:
        if (wParam != IDOK && wParam != IDCANCEL)
            return FALSE;
        if (kind.running != nullptr && *kind.running)
            return TRUE;
        if (wParam == IDCANCEL) {
            EndDialog(dialog, 2);
            return TRUE;
        }
        for (const StepAction& row : kind.actions) {
            if (row.step == *kind.step) {
                // The action may advance the step, so the return keeps one OK to one action: after
                // AskPath becomes AskConfirm, the next row must wait for another OK.
                row.action(dialog);
                return TRUE;
            }
        }
        EndDialog(dialog, 1);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace kestrim
