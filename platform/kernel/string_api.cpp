// The program-facing string helpers of KERNEL.
#include "win16/kernel.h"

#include "kernel/ansi_text.h"

#include <cstring>

int lstrlen(LPCSTR text) {
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

// max_length counts the NUL: 4 with "hello" stores "hel". A null source stores an empty string.
LPSTR lstrcpyn(LPSTR destination, LPCSTR source, int max_length) {
    if (!destination || max_length <= 0)
        return destination;
    int i = 0;
    if (source)
        for (; i < max_length - 1 && source[i]; ++i)
            destination[i] = source[i];
    destination[i] = '\0';
    return destination;
}

// Null compares as an empty string, and strcmp's result is reduced to its sign, so callers get
// exactly -1, 0 or 1.
int lstrcmp(LPCSTR a, LPCSTR b) {
    int order = std::strcmp(a ? a : "", b ? b : "");
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int lstrcmpi(LPCSTR a, LPCSTR b) {
    return kernel::ansi_compare_nocase(a ? a : "", b ? b : "");
}
