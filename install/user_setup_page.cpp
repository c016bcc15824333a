// The user setup page of a fresh installation: working, printer-fonts and software
// directories and the user's name, checked and normalised into InstallConfig.
#include "installer.h"

#include "common/paths.h"
#include "install_ids.h"

#include <cstring>

namespace install {

namespace {

constexpr int TakenTextSize = 149; // the presence checks read at most 148 characters
constexpr int EarlierValueSize = 127;

// A directory name that the normaliser changed is taken only when the user accepts it.
int AskDirectoryChange(const char* changed) {
    return AskQuestion(MainWindow, MB_OKCANCEL, GetMessageText(MSG_DIRECTORY_CHANGED), changed) ==
                   IDCANCEL
               ? -1
               : 0;
}

bool IsBlankText(const char* text) {
    for (; *text != '\0'; ++text) {
        if (*text != ' ' && !(*text >= '\t' && *text <= '\r'))
            return false;
    }
    return true;
}

void NoteEarlierGeneration() {
    char value[EarlierValueSize];
    const int read =
        GetPrivateProfileString("qlx", "installeddir", "??", value, sizeof value, "qlx.ini");
    if (read > 0 && std::strcmp(value, "??") != 0)
        InstallFlags |= FirstUpgrade;
}

// Each step stores what it has checked at once, so that a Continue stopped half-way keeps the
// fields of the steps already passed.
void OnContinue(HWND page) {
    NoteEarlierGeneration();

    char text[TakenTextSize];
    GetDlgItemText(page, IDC_USER_NAME, text, sizeof text);
    if (IsBlankText(text)) {
        ShowMessage(page, 2, GetMessageText(MSG_BLANK_USER_NAME));
        SetFocus(GetDlgItem(page, IDC_USER_NAME));
        MessageBeep(static_cast<UINT>(-1));
        return;
    }
    GetDlgItemText(page, IDC_USER_NAME, InstallConfig.UserName, sizeof InstallConfig.UserName);

    GetDlgItemText(page, IDC_WORKING, text, sizeof text);
    if (IsBlankText(text)) {
        ShowMessage(page, 2, GetMessageText(MSG_BLANK_WORKING));
        SetFocus(GetDlgItem(page, IDC_WORKING));
        return;
    }
    // The utility removes the working directory with everything in it: a drive's root or the
    // Windows directory would take the system with it.
    char stored[PathBufferSize];
    CopyBounded(stored, text, sizeof stored);
    StripTrailingSeparators(stored, sizeof stored);
    if (IsReservedDirectory(text) || IsReservedDirectory(stored)) {
        ShowMessage(page, 2, GetMessageText(MSG_RESERVED_WORKING));
        SetFocus(GetDlgItem(page, IDC_WORKING));
        return;
    }
    GetDlgItemText(page, IDC_FONTS, InstallConfig.PrinterFonts, PathBufferSize);
    if (NormalizeDirectoryName(InstallConfig.PrinterFonts, AskDirectoryChange) == -1)
        return;
    GetDlgItemText(page, IDC_SOFTWARE, InstallConfig.SoftwareDir, PathBufferSize);
    if (NormalizeDirectoryName(InstallConfig.SoftwareDir, AskDirectoryChange) == -1)
        return;
    GetDlgItemText(page, IDC_WORKING, InstallConfig.Working, PathBufferSize);
    StripTrailingSeparators(InstallConfig.Working, PathBufferSize);

    PageGoesOn(page);
}

} // namespace

BOOL USERSETUPDLGPROC(HWND page, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        CenterDialog(page);
        SetDlgItemText(page, IDC_USER_NAME, InstallConfig.UserName);
        SetDlgItemText(page, IDC_WORKING, InstallConfig.Working);
        SetDlgItemText(page, IDC_FONTS, InstallConfig.PrinterFonts);
        SetDlgItemText(page, IDC_SOFTWARE, InstallConfig.SoftwareDir);
        return TRUE;
    case WM_COMMAND:
        return PageCommand(page, wParam, OnContinue);
    default:
        return FALSE;
    }
}

} // namespace install
