// The install-mode dialog of an upgrade, the rasteriser notice page and the success dialog.
#include "installer.h"

namespace install {

namespace {

constexpr int UpgradeButton = 102;
constexpr int NoticeField = 400;
constexpr int ContinueButton = 200;
constexpr WORD UpgradeNotice = 10000;
constexpr WORD InstallNotice = 10010;
constexpr int NoticeSize = 150;
constexpr int AdviceText = 190;
constexpr WORD AdviceWithoutGroup = 290;
constexpr int AdviceSize = 256;

} // namespace

BOOL INSTALLMODEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        CenterDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        if (wParam == UpgradeButton) {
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
            const WORD id = state == 1 ? UpgradeNotice : InstallNotice;
            if (LoadString(hInstance, static_cast<UINT>(id + LanguageOffset), notice,
                           sizeof notice) > 0) {
                SetDlgItemText(page, NoticeField, notice);
                SetFocus(GetDlgItem(page, ContinueButton));
                return FALSE;
            }
        }
        // No notice to show: the dialog manager puts the focus on the first control.
        return TRUE;
    }
    case WM_COMMAND:
        if (wParam == ContinueButton || wParam == IDOK) {
            PageGoesOn(page);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            PageLeaves();
            return TRUE;
        }
        return FALSE;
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
            if (LoadString(hInstance, static_cast<UINT>(AdviceWithoutGroup + LanguageOffset),
                           advice, sizeof advice) > 0)
                SetDlgItemText(dialog, AdviceText, advice);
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
