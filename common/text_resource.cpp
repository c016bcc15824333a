#include "common/text_resource.h"

#include <cstring>

// The text runs to its first NUL or to the end of the resource, whichever comes first. The
// control needs a terminated text, so the text is copied into a block of its own with a
// terminator: a text that fills its resource exactly is never read beyond its end.
bool LoadTextResource(HINSTANCE instance, HWND dialog, int control, WORD id) {
    HRSRC found = FindResource(instance, MAKEINTRESOURCE(id), MAKEINTRESOURCE(TextResourceType));
    if (found == 0)
        return false;
    const DWORD size = SizeofResource(instance, found);
    if (size == 0)
        return false;
    HGLOBAL loaded = LoadResource(instance, found);
    if (loaded == 0)
        return false;
    bool shown = false;
    if (const char* data = static_cast<const char*>(LockResource(loaded))) {
        const void* nul = std::memchr(data, '\0', size);
        const size_t length =
            nul ? static_cast<size_t>(static_cast<const char*>(nul) - data) : size;
        HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(length + 1));
        if (char* text = copy ? static_cast<char*>(GlobalLock(copy)) : nullptr) {
            std::memcpy(text, data, length);
            text[length] = '\0';
            SetDlgItemText(dialog, control, text);
            GlobalUnlock(copy);
            shown = true;
        }
        if (copy != 0)
            GlobalFree(copy);
        GlobalUnlock(loaded);
    }
    FreeResource(loaded);
    return shown;
}
