// Small text operations on the utility's DOS paths, all within UtilityPathSize buffers.
#include "kestrim.h"

#include <cstring>

namespace kestrim {

// An empty text has no last character to test and stays empty, so that a walk of "" still
// searches the current directory rather than a drive's root.
void AppendBackslash(char* path, int size) {
    if (path == nullptr || path[0] == '\0')
        return;
    if (path[std::strlen(path) - 1] != '\\')
        AppendBounded(path, "\\", size);
}

const char* PathAfterRoot(const char* path) {
    const char* backslash = std::strchr(path, '\\');
    return backslash != nullptr ? backslash + 1 : path + std::strlen(path);
}

bool JoinInFolder(char* path, const char* folder, const char* name) {
    CopyBounded(path, folder, UtilityPathSize);
    const size_t length = std::strlen(path);
    if (length > 0 && path[length - 1] != '\\' && !AppendWhole(path, "\\", UtilityPathSize))
        return false;
    return AppendWhole(path, name, UtilityPathSize);
}

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace kestrim
