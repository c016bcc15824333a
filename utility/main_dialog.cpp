// The main dialog: the help text and the buttons that start each operation in its own modal
// dialog. It is also the window of the Program Manager conversation.
#include "kestrim.h"

#include "common/dde_client.h"
#include "kestrim_ids.h"

namespace kestrim {

namespace {

struct Operation {
    WPARAM command;
    int dialog;
    DLGPROC procedure;
};
const Operation Operations[] = {
    {IDC_BACKUP, IDD_BACKUP, KESTRIMBACKUPDLGPROC},
    {IDC_RESTORE, IDD_RESTORE, KESTRIMRESTOREDLGPROC},
    {IDC_UNINSTALL, IDD_UNINSTALL, KESTRIMUNINSTALLDLGPROC},
};

// The operation dialog's result is not used: the main dialog stays for the next one.
bool RunOperation(HWND dialog, WPARAM command) {
    for (const Operation& operation : Operations) {
        if (operation.command == command) {
            DialogBox(hInstance, MAKEINTRESOURCE(operation.dialog + LanguageOffset), dialog,
                      operation.procedure);
            return true;
        }
    }
    return false;
}

} // namespace

BOOL KESTRIMWNDPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        CenterWindow(dialog, 0);
        return TRUE;
    case WM_COMMAND:
        if (RunOperation(dialog, wParam))
            return FALSE;
        if (wParam == IDCANCEL) {
            DestroyWindow(dialog);
            return FALSE;
        }
        DefWindowProc(dialog, message, wParam, lParam);
        return FALSE;
    case WM_CLOSE:
        DestroyWindow(dialog);
        return FALSE;
    case WM_DESTROY:
        PostQuitMessage(0);
        return FALSE;
    case WM_DDE_ACK:
        OnDdeAck(wParam);
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace kestrim
