// What every wizard page does with its two buttons: go on to the next row, or ask whether to
// stop the installation.
#include "installer.h"

#include "install_ids.h"

namespace install {

void PageGoesOn(HWND page) {
    DestroyWindow(page);
    CurrentPage = 0;
    PostMessage(MainWindow, WM_COMMAND, CMD_NEXT, 0);
}

void PageLeaves() {
    SendMessage(MainWindow, WM_COMMAND, CMD_CANCEL, MAKELPARAM(MSG_STOP_INSTALLATION, 0));
}

BOOL PageCommand(HWND page, WPARAM command, void (*accept)(HWND page)) {
    if (command == IDC_CONTINUE || command == IDOK) {
        accept(page);
        return TRUE;
    }
    if (command == IDCANCEL) {
        PageLeaves();
        return TRUE;
    }
    return FALSE;
}

} // namespace install
