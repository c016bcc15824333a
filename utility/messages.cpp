// The utility's texts: numbered messages for the operation dialogs' message fields, and the
// help text of the main dialog. Both exist in English, French and German.
#include "kestrim.h"

#include <cstring>

namespace kestrim {

int LoadMessage(int number, char* buffer) {
    return LoadString(hInstance, static_cast<UINT>(number + LanguageOffset), buffer, MessageSize);
}

bool ShowMessage(HWND dialog, int field, int number, const char* tail) {
    char text[MessageSize + UtilityPathSize];
    if (LoadMessage(number, text) <= 0)
        return false;
    if (tail != nullptr)
        AppendBounded(text, tail, sizeof text);
    SetDlgItemText(dialog, field, text);
    return true;
}

// The text runs to its NUL; one that fills its resource without one is copied with a
// terminator of its own, so that nothing beyond the resource is read.
void LoadHelpText(HWND dialog, int field) {
    HRSRC found = FindResource(hInstance, MAKEINTRESOURCE(HelpTextNumber + LanguageOffset),
                               MAKEINTRESOURCE(TextResourceType));
    if (found == 0)
        return;
    const DWORD size = SizeofResource(hInstance, found);
    if (size == 0)
        return;
    HGLOBAL loaded = LoadResource(hInstance, found);
    if (loaded == 0)
        return;
    if (const char* data = static_cast<const char*>(LockResource(loaded))) {
        if (std::memchr(data, '\0', size) != nullptr) {
            SetDlgItemText(dialog, field, data);
        } else {
            HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size + 1);
            if (char* text = copy != 0 ? static_cast<char*>(GlobalLock(copy)) : nullptr) {
                std::memcpy(text, data, size);
                text[size] = '\0';
                SetDlgItemText(dialog, field, text);
                GlobalUnlock(copy);
            }
            if (copy != 0)
                GlobalFree(copy);
        }
        UpdateWindow(GetDlgItem(dialog, field));
        GlobalUnlock(loaded);
    }
    FreeResource(loaded);
}

} // namespace kestrim
