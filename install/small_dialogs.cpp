// The install-mode dialog of an upgrade, the rasteriser notice page and the success dialog.
#include "installer.h"

#include "install_ids.h"

namespace install {

namespace {

constexpr int NoticeSize = 150;
constexpr int AdviceSize = 256;

} // namespace

BOOL INSTALLMODEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        CenterDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDC_UPGRADE) {
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dialog, 2);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

BOOL RASTRELINSTALLDLGPROC(HWND page, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        CenterDialog(page);
        const int state = RastrelInstallState();
        if (state == 0) {
            PageGoesOn(page);
            return FALSE;
        }
        if (state == 1 || state == 2) {
            char notice[NoticeSize];
            const WORD id = state == 1 ? IDS_RASTREL_UPGRADE : IDS_RASTREL_INSTALL;
            if (LoadString(hInstance, static_cast<UINT>(id + LanguageOffset), notice,
                           sizeof notice) > 0) {
                SetDlgItemText(page, IDC_NOTICE, notice);
                SetFocus(GetDlgItem(page, IDC_CONTINUE));
                return FALSE;
            }
        }
        // No notice to show: the dialog manager puts the focus on the first control.
        return TRUE;
    }
    case WM_COMMAND:
        return PageCommand(page, wParam);
    default:
        return FALSE;
    }
}

BOOL SUCCESSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        CenterDialog(dialog);
        // The template advises starting from the new group: without one, the CD is the way.
        if (LOWORD(lParam) == InstalledWithoutGroup) {
            char advice[AdviceSize];
            if (LoadString(hInstance, static_cast<UINT>(IDS_ADVICE_WITHOUT_GROUP + LanguageOffset),
                           advice, sizeof advice) > 0)
                SetDlgItemText(dialog, IDC_ADVICE, advice);
        }
        SetFocus(GetDlgItem(dialog, IDOK));
        return FALSE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            EndDialog(dialog, 1);
            CurrentPage = 0;
            return TRUE;
        }
        // Escape (command 2) is not handled: only OK closes the dialog.
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace install
