// Long texts (read-me, licence agreements) kept as custom resources of type 268.
#include "installer.h"

#include "text_resource.h"

#include <cstring>

namespace install {

namespace {
constexpr WORD TextResourceType = 268;
}

// The text runs to its first NUL or to the end of the resource, whichever comes first; a text
// that fills its resource exactly is copied with a terminator of its own, so that nothing
// beyond the resource is read.
void LoadTextResource(HWND dialog, int control, WORD id) {
    HRSRC found = FindResource(hInstance, MAKEINTRESOURCE(id), MAKEINTRESOURCE(TextResourceType));
    if (found == 0)
        return;
    const DWORD size = SizeofResource(hInstance, found);
    if (size == 0)
        return;
    HGLOBAL loaded = LoadResource(hInstance, found);
    if (loaded == 0)
        return;
    const char* data = static_cast<const char*>(LockResource(loaded));
    if (data != nullptr) {
        const void* nul = std::memchr(data, '\0', size);
        const size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - data) : size;
        HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(length + 1));
        if (char* text = copy ? static_cast<char*>(GlobalLock(copy)) : nullptr) {
            std::memcpy(text, data, length);
            text[length] = '\0';
            SetDlgItemText(dialog, control, text);
            GlobalUnlock(copy);
        }
        if (copy != 0)
            GlobalFree(copy);
        GlobalUnlock(loaded);
    }
    FreeResource(loaded);
}

} // namespace install
