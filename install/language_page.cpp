// The language page: three buttons over the splash picture; it proposes the language of the
// running Windows and sets LanguageOffset.
#include "installer.h"

#include "common/paths.h"
#include "splash.h"

#include <cstring>

namespace install {

namespace {

constexpr int SplashArea = 106;
constexpr int EnglishButton = 101;
constexpr int FrenchButton = 102;
constexpr int GermanButton = 103;
constexpr int LanguageValueSize = 50;

struct LanguagePrefix {
    const char* prefix;
    int button;
};
// Compared case-sensitively, in this order.
const LanguagePrefix LanguagePrefixes[] = {
    {"French", FrenchButton},
    {"Fran", FrenchButton},
    {"German", GermanButton},
    {"Deutsch", GermanButton},
};

int DetectLanguageButton() {
    char value[LanguageValueSize];
    GetPrivateProfileString("boot.description", "language.dll", "", value, LanguageValueSize - 1,
                            "system.ini");
    for (const LanguagePrefix& entry : LanguagePrefixes) {
        if (std::strncmp(value, entry.prefix, std::strlen(entry.prefix)) == 0)
            return entry.button;
    }
    return EnglishButton;
}

} // namespace

BOOL GETUSERLANGUAGEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        CenterDialog(dialog);
        SetFocus(GetDlgItem(dialog, EnglishButton));
        const int button = DetectLanguageButton();
        SetFocus(GetDlgItem(dialog, button));
        LanguageOffset = static_cast<int16_t>(button - EnglishButton);
        return FALSE;
    }
    case WM_PAINT:
        DrawSplashBitmap(GetDlgItem(dialog, SplashArea), "QLXSPL_C.BMP");
        return FALSE;
    case WM_COMMAND:
        switch (wParam) {
        case EnglishButton:
        case FrenchButton:
        case GermanButton:
            LanguageOffset = static_cast<int16_t>(wParam - EnglishButton);
            EndDialog(dialog, 1);
            return TRUE;
        case IDOK:
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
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
