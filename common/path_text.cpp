// Bounded copying, joining and trimming of path texts.
#include "common/paths.h"

#include <cstring>

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// Answers size itself when no terminator lies within size bytes; callers use that value to
// recognise an unterminated text.
int bounded_length(const char* text, int size) {
    return static_cast<int>(strnlen(text, static_cast<size_t>(size)));
}

// Appends at most count bytes of source at dest[length], keeping the text terminated.
void append_at_most(char* dest, int length, const char* source, int count) {
    // The caller must have count + 1 bytes free from dest[length] on, since the terminator comes
    // on top of the count.
    int i = 0;
    for (; i < count && source[i] != '\0'; ++i) {
        dest[length + i] = source[i];
    }
    dest[length + i] = '\0';
}

} // namespace

bool IsLetterChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsWhiteSpaceChar(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDriveSpec(const char* text) {
    return text != nullptr && IsLetterChar(text[0]) && text[1] == ':';
}

char* AppendBounded(char* dest, const char* source, int size) {
    if (dest == nullptr || size < 1) {
        return dest;
    }
    int length = bounded_length(dest, size);
    if (length >= size) {
        // Not terminated inside its buffer: the one thing left to do is to terminate it.
        dest[size - 1] = '\0';
        return dest;
    }
    if (source != nullptr) {
        // The last byte is kept for the terminator: with size 8 and "ABCDE" in dest, 8 - 5 - 1 = 2
        // more characters fit.
        append_at_most(dest, length, source, size - length - 1);
    }
    return dest;
}

char* CopyBounded(char* dest, const char* source, int size) {
    if (dest == nullptr || size < 1) {
        return dest;
    }
    int i = 0;
    if (source != nullptr) {
        for (; i < size - 1 && source[i] != '\0'; ++i) {
            dest[i] = source[i];
        }
    }
    // Clears the whole rest of the buffer, not just one byte, so size must never exceed the real
    // buffer. A null source leaves an empty text.
    for (; i < size; ++i) {
        dest[i] = '\0';
    }
    return dest;
}

char* JoinPath(char* path, const char* name, int size) {
    if (path == nullptr || name == nullptr || name[0] == '\0') {
        return path;
    }
    int length = bounded_length(path, size);
    // Characters that can still be added. An unterminated path gives length == size and so -1, and
    // is left untouched.
    int room = size - 1 - length;
    if (room <= 0) {
        return path;
    }
    bool path_ends_with_separator = length > 0 && is_separator(path[length - 1]);
    bool name_starts_with_separator = is_separator(name[0]);
    if (path_ends_with_separator && name_starts_with_separator) {
        // The path gives up its separator and the name's own one stays, so a name starting with a
        // slash joins with that slash.
        path[--length] = '\0';
        append_at_most(path, length, name, room);
    } else if (path_ends_with_separator || name_starts_with_separator) {
        append_at_most(path, length, name, room);
    } else if (length == 0 && IsDriveSpec(name)) {
        // A full path joined to an empty one is taken as it is: "C:\X" must not become "\C:\X".
        append_at_most(path, length, name, room);
    } else {
        path[length++] = '\\';
        // The backslash has already used one character of the room.
        append_at_most(path, length, name, room - 1);
    }
    return path;
}

bool AppendWhole(char* dest, const char* text, int size) {
    if (dest == nullptr || size < 1) {
        return false;
    }
    const size_t length = strnlen(dest, static_cast<size_t>(size));
    const size_t added = text == nullptr ? 0 : strlen(text);
    // An unterminated dest has length == size and is refused here too, so the copy below always
    // starts at a real terminator.
    if (length + added >= static_cast<size_t>(size)) {
        return false;
    }
    if (added > 0) {
        // The count takes in the terminator. A null text has added == 0 and never reaches this
        // copy.
        memcpy(dest + length, text, added + 1);
    }
    return true;
}

bool JoinWhole(char* path, const char* name, int size) {
    if (path == nullptr || size < 1) {
        return false;
    }
    const size_t length = strnlen(path, static_cast<size_t>(size));
    if (name == nullptr || name[0] == '\0') {
        // With nothing to add, the answer only tells whether the path is terminated inside its
        // buffer.
        return length < static_cast<size_t>(size);
    }
    // JoinPath's rules, but measured on the whole result: JoinPath counts its room before it
    // drops a doubled separator, and would cut a name that just fits.
    const bool path_ends_with_separator = length > 0 && is_separator(path[length - 1]);
    const bool name_starts_with_separator = is_separator(name[0]);
    size_t at = length;
    bool backslash = false;
    if (path_ends_with_separator && name_starts_with_separator) {
        --at;
    } else if (!path_ends_with_separator && !name_starts_with_separator &&
               !(length == 0 && IsDriveSpec(name))) {
        backslash = true;
    }
    const size_t name_length = strlen(name);
    // Last test before the first write, which keeps a refused path unchanged. "C:\" with "\AB" and
    // size 6 passes: at is 2, and 2 + 3 is below 6, whereas JoinPath has room for only two
    // characters and yields "C:\A".
    if (at + (backslash ? 1 : 0) + name_length >= static_cast<size_t>(size)) {
        return false;
    }
    if (backslash) {
        path[at++] = '\\';
    }
    memcpy(path + at, name, name_length + 1);
    return true;
}

char* StripTrailingSeparators(char* path, int size) {
    if (path == nullptr || size < 1) {
        return path;
    }
    // Counts no further than size - 1, so that the terminator written next falls inside the buffer
    // even for an unterminated text.
    int length = bounded_length(path, size - 1);
    path[length] = '\0';
    // Evaluated afresh on each turn, as length shrinks: "C:\\" loses one backslash and stops at
    // "C:\", while length > 1 protects a lone "\".
    auto is_drive_root = [&] { return length == 3 && path[1] == ':'; };
    while (length > 1 && !is_drive_root() && is_separator(path[length - 1])) {
        path[--length] = '\0';
    }
    // "C:" alone would mean the drive's current directory. The third character and its terminator
    // need a buffer of at least 4 bytes.
    if (length == 2 && path[1] == ':' && length + 1 < size) {
        path[length++] = '\\';
        path[length] = '\0';
    }
    return path;
}

char* TrimTrailingWhitespace(char* text) {
    if (text == nullptr) {
        return text;
    }
    size_t length = strlen(text);
    while (length > 0 && IsWhiteSpaceChar(text[length - 1])) {
        text[--length] = '\0';
    }
    return text;
}

char* DropTrailingBackslash(char* path) {
    if (path == nullptr) {
        return path;
    }
    const size_t length = strlen(path);
    // A root loses its backslash too, "C:\" becoming "C:", so callers can append a text that
    // starts with its own. A trailing slash stays.
    if (length > 0 && path[length - 1] == '\\') {
        path[length - 1] = '\0';
    }
    return path;
}
