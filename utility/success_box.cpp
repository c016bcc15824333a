// The box that closes every successful operation. It has only OK: Escape does nothing.
#include "kestrim.h"

#include "kestrim_ids.h"

namespace kestrim {

void ShowSuccessBox(HWND owner) {
    DialogBox(hInstance, MAKEINTRESOURCE(IDD_SUCCESS + LanguageOffset), owner, SUCCESSDLGPROC);
}

BOOL SUCCESSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        CenterWindow(dialog, 0);
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            EndDialog(dialog, 1);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace kestrim
