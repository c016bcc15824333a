// The directory the running program was started from, and the DOS version's say on network
// paths: the two things the path utilities ask of the platform.
#include "common/paths.h"

#include <win16/kernel.h>

#include <cstring>

int GetModuleDirectory(HINSTANCE instance, char* buffer, int size) {
    if (buffer == nullptr || size < 1) {
        return 0;
    }
    if (GetModuleFileName(instance, buffer, size) <= 0) {
        return 0;
    }
    int length = static_cast<int>(strnlen(buffer, static_cast<size_t>(size) - 1));
    buffer[length] = '\0';
    while (length > 0 && buffer[length - 1] != '\\') {
        buffer[--length] = '\0';
    }
    return length > 0 ? 1 : 0;
}

int NormalizeDirectoryName(char* name, DirectoryChangeQuestion ask) {
    WORD dos_version = HIWORD(GetVersion());
    return NormalizeDirectoryNameFor(
        name, ask, dos_version >= 0x0700 ? NetworkPathsAllowed : NetworkPathsRefused);
}
