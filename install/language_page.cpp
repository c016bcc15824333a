// The language page: three buttons over the splash picture; it proposes the language of the
// running Windows and sets LanguageOffset.
#include "installer.h"

#include "common/paths.h"
#include "install_ids.h"
#include "splash.h"

#include <cstring>

namespace install {

namespace {

constexpr int LanguageValueSize = 50;

struct LanguagePrefix {
    const char* prefix;
    int button;
};
// Compared case-sensitively, in this order.
const LanguagePrefix LanguagePrefixes[] = {
    {"French", IDC_FRENCH},
    {"Fran", IDC_FRENCH},
    {"German", IDC_GERMAN},
    {"Deutsch", IDC_GERMAN},
};

// A missing file, section or key yields the empty default, which matches no prefix, so the
// function falls through to English.
int DetectLanguageButton() {
    char value[LanguageValueSize];
    GetPrivateProfileString("boot.description", "language.dll", "", value, LanguageValueSize - 1,
                            "system.ini");
    for (const LanguagePrefix& entry : LanguagePrefixes) {
        // Only the prefix's own length is compared, so a value such as "French (Canadian)" still
        // selects IDC_FRENCH.
        if (std::strncmp(value, entry.prefix, std::strlen(entry.prefix)) == 0)
            return entry.button;
    }
    return IDC_ENGLISH;
}

} // namespace

BOOL GETUSERLANGUAGEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        CenterDialog(dialog);
        SetFocus(GetDlgItem(dialog, IDC_ENGLISH));
        const int button = DetectLanguageButton();
        SetFocus(GetDlgItem(dialog, button));
        // The button numbers follow the language offsets: IDC_GERMAN, 103, less 101 gives 2,
        // LANG_GERMAN. Setting it here lets IDOK accept the proposal without a button press.
        LanguageOffset = static_cast<int16_t>(button - IDC_ENGLISH);
        // FALSE keeps the focus just set; TRUE would let the dialog manager move it to its default
        // control.
        return FALSE;
    }
    case WM_PAINT:
        DrawSplashBitmap(GetDlgItem(dialog, IDC_SPLASH), "QLXSPL_C.BMP");
        // FALSE passes the message on to default processing, which validates the dialog's update
        // region.
        return FALSE;
    case WM_COMMAND:
        switch (wParam) {
        case IDC_ENGLISH:
        case IDC_FRENCH:
        case IDC_GERMAN:
            LanguageOffset = static_cast<int16_t>(wParam - IDC_ENGLISH);
            EndDialog(dialog, 1);
            return TRUE;
        case IDOK:
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            // Zero tells the caller of a cancel; LanguageOffset keeps the proposed language.
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

} // namespace install
