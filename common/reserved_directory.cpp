// Whether a directory is one that no installation may take for its own, decided by what its
// path names on the machine rather than by how it is spelt.
#include "common/paths.h"

#include <win16/dos.h>
#include <win16/kernel.h>

#include <cstring>

namespace {

// Room for any path a program can hand over, with the current directory in front of it.
constexpr int FullPathSize = 512;

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when inner is outer itself or lies below it.
bool IsWithin(const char* inner, const char* outer) {
    size_t i = 0;
    for (; outer[i] != '\0'; ++i)
        if (UpperAscii(inner[i]) != UpperAscii(outer[i]))
            return false;
    return inner[i] == '\0' || inner[i] == '\\' || outer[i - 1] == '\\';
}

enum class Named { Nothing, Place, TooLong };

Named FullPathOf(const char* path, char* full) {
    if (dos::fullpath(full, path, FullPathSize) != nullptr)
        return Named::Place;
    return dos::last_error() == dos::ERR_RANGE ? Named::TooLong : Named::Nothing;
}

bool NamesReservedPlace(const char* path) {
    char full[FullPathSize];
    switch (FullPathOf(path, full)) {
    case Named::Nothing:
        return false;
    case Named::TooLong:
        return true; // nothing it names can be vouched for
    case Named::Place:
        break;
    }
    if (std::strlen(full) <= 3)
        return true; // "C:\"
    char windows[FullPathSize];
    const UINT length = GetWindowsDirectory(windows, FullPathSize);
    if (length == 0 || length >= static_cast<UINT>(FullPathSize) ||
        FullPathOf(windows, windows) != Named::Place)
        return false;
    return IsWithin(full, windows) || IsWithin(windows, full);
}

} // namespace

bool IsReservedDirectory(const char* path) {
    if (path == nullptr)
        return false;
    if (NamesReservedPlace(path))
        return true;
    // The text as a profile file gives it back, without the blanks around it, is what the
    // other program will work on.
    char trimmed[FullPathSize];
    while (IsWhiteSpaceChar(*path))
        ++path;
    CopyBounded(trimmed, path, sizeof trimmed);
    TrimTrailingWhitespace(trimmed);
    return NamesReservedPlace(trimmed);
}
