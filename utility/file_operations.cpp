// The file operations of Backup, Restore and Uninstall: copying one file, making a directory
// path exist, creating the folders of a file's path and emptying a folder.
#include "kestrim.h"

#include <cstring>
#include <memory>
#include <new>

namespace kestrim {

namespace {

bool SameIgnoringAsciiCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (UpperAscii(*a) != UpperAscii(*b))
            return false;
    return *a == *b;
}

// Where MakeDirectoryPath starts looking for the next level: past a drive's root, past a
// leading backslash, or past a run of leading dots and backslashes (keeping its last
// backslash as the start of the first level).
size_t FirstLevelStart(const char* path, size_t length) {
    if (length >= 2 && path[1] == ':')
        return length < 3 ? length : 3;
    if (path[0] == '\\')
        return 1;
    if (path[0] == '.') {
        size_t p = 0;
        while (path[p] == '.' || path[p] == '\\')
            ++p;
        if (p > 0 && path[p - 1] == '\\')
            --p;
        return p;
    }
    return 0;
}

} // namespace

bool NameSameFile(const char* a, const char* b) {
    char full_a[2 * UtilityPathSize];
    char full_b[2 * UtilityPathSize];
    if (dos::fullpath(full_a, a, sizeof full_a) != nullptr &&
        dos::fullpath(full_b, b, sizeof full_b) != nullptr)
        return SameIgnoringAsciiCase(full_a, full_b);
    return SameIgnoringAsciiCase(a, b);
}

// A copy that fails keeps the destination as it was: only a whole copy takes its place.
int CopyWholeFile(const char* source, const char* destination) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[CopyBufferSize]);
    if (!buffer)
        return 0;
    if (NameSameFile(source, destination))
        return 0;
    const int in = dos::open(source, dos::OPEN_READ | dos::OPEN_BINARY);
    if (in < 0)
        return 0;
    const int out = dos::open(
        destination, dos::OPEN_WRITE | dos::OPEN_CREATE | dos::OPEN_TRUNCATE | dos::OPEN_BINARY,
        dos::PERM_READ | dos::PERM_WRITE);
    if (out < 0) {
        dos::close(in);
        return 0;
    }
    int answer = 1;
    for (;;) {
        const int read = dos::read(in, buffer.get(), CopyBufferSize);
        if (read < 0) {
            answer = 0;
            break;
        }
        if (read == 0)
            break;
        if (dos::write(out, buffer.get(), static_cast<unsigned>(read)) != read) {
            answer = 0;
            break;
        }
    }
    dos::close(in);
    if (answer == 0) {
        dos::discard(out);
        return 0;
    }
    return dos::close(out) == 0 ? 1 : 0;
}

// Each level is tried by changing into it; a level that cannot be entered is created. A level
// that can be neither entered nor created ends the operation, whatever the reason.
int MakeDirectoryPath(const char* path) {
    char saved[CurrentDirectorySize];
    const bool have_saved = dos::getcwd(saved, sizeof saved) != nullptr;
    const size_t length = std::strlen(path);
    size_t p = FirstLevelStart(path, length);
    char prefix[UtilityPathSize];
    while (dos::chdir(path) != 0) {
        const size_t end = p;
        if (path[p] != '\0')
            ++p;
        while (path[p] != '\0' && path[p] != '\\')
            ++p;
        const size_t kept = end < sizeof prefix ? end : sizeof prefix - 1;
        std::memcpy(prefix, path, kept);
        prefix[kept] = '\0';
        // An empty prefix is the current directory itself.
        if (kept == 0 || dos::chdir(prefix) == 0)
            continue;
        if (dos::mkdir(prefix) == 0)
            continue;
        if (dos::last_error() == dos::ERR_NOENT || dos::chdir(prefix) != 0)
            return 0;
    }
    if (have_saved)
        dos::chdir(saved);
    return 1;
}

int MakeFileDirectories(const char* path) {
    if (path == nullptr)
        return 0;
    const size_t drive_length = path[0] != '\0' && path[1] == ':' ? 2 : 0;
    const char* last_backslash = std::strrchr(path + drive_length, '\\');
    if (last_backslash == nullptr)
        return 1;
    const size_t directory_end = static_cast<size_t>(last_backslash - path);
    size_t position = drive_length;
    if (path[position] == '\\')
        ++position;
    char folder[UtilityPathSize];
    while (position < directory_end) {
        while (position < directory_end && path[position] != '\\')
            ++position;
        const size_t kept = position < sizeof folder ? position : sizeof folder - 1;
        std::memcpy(folder, path, kept);
        folder[kept] = '\0';
        dos::mkdir(folder);
        ++position;
    }
    return 1;
}

void EmptyDirectory(const char* folder) {
    std::unique_ptr<char[]> path(new (std::nothrow) char[UtilityPathSize]);
    if (!path)
        return;
    CopyBounded(path.get(), folder, UtilityPathSize);
    AppendBackslash(path.get());
    AppendBounded(path.get(), "*.*", UtilityPathSize);
    dos::find_t found;
    for (unsigned error = dos::findfirst(path.get(), EmptySearchAttributes, &found); error == 0;
         error = dos::findnext(&found)) {
        CopyBounded(path.get(), folder, UtilityPathSize);
        AppendBackslash(path.get());
        AppendBounded(path.get(), found.name, UtilityPathSize);
        if ((found.attrib & dos::ATTR_SUBDIR) != 0) {
            if (found.name[0] != '.') {
                EmptyDirectory(path.get());
                dos::rmdir(path.get());
            }
        } else {
            dos::unlink(path.get());
        }
    }
}

} // namespace kestrim
