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

bool AppendWhole(char* path, const char* text, int size) {
    if (std::strlen(path) + std::strlen(text) >= static_cast<size_t>(size))
        return false;
    AppendBounded(path, text, size);
    return true;
}

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace kestrim
