// Splitting a path into components and turning a typed directory name into an 8.3 path.
#include "common/paths.h"

#include <cstring>

// The dot is not listed, since MakeShortComponent treats it on its own.
const char InvalidNameChars[] = ":\\/?*|<>\";'[]=+ ";

namespace {

// strchr also finds the terminator of the list, so the zero character is ruled out first.
bool is_invalid_name_char(char c) {
    return c != '\0' && strchr(InvalidNameChars, c) != nullptr;
}

// The position of the last dot, or -1.
int last_dot(const char* text) {
    const char* dot = strrchr(text, '.');
    return dot == nullptr ? -1 : static_cast<int>(dot - text);
}

void remove_leading_spaces(char* text) {
    size_t skip = 0;
    while (text[skip] == ' ') {
        ++skip;
    }
    if (skip > 0) {
        memmove(text, text + skip, strlen(text + skip) + 1);
    }
}

void remove_trailing_spaces_after_first(char* text) {
    size_t length = strlen(text);
    while (length > 1 && text[length - 1] == ' ') {
        text[--length] = '\0';
    }
}

void upper_case_ascii(char* text) {
    for (; *text != '\0'; ++text) {
        if (*text >= 'a' && *text <= 'z') {
            *text = static_cast<char>(*text - 32);
        }
    }
}

} // namespace

// A network path gives up just one backslash as its root; the second stays to begin the first
// component, so "\\SRV\X" splits into "\", "\SRV" and "\X", which joined again give the same path.
PathRootKind SplitPathRoot(int* position, const char* path, char* root, int rootSize) {
    if (path[0] == '\\' && path[1] == '\\') {
        CopyBounded(root, "\\", rootSize);
        *position = 1;
        return PathRootNetwork;
    }
    if (path[0] != '\0' && path[1] == ':') {
        char drive[PathRootSize] = {path[0], ':', '\0'};
        CopyBounded(root, drive, rootSize);
        *position = 2;
        return PathRootOther;
    }
    CopyBounded(root, "", rootSize);
    *position = 0;
    return PathRootOther;
}

// The leading backslash travels with its component: "\A\B" read from 0 gives "\A" and leaves
// position at 2. Characters beyond componentSize - 1 are dropped, yet position still moves past
// them, so a caller's loop reaches the end of the path.
void NextPathComponent(int* position, const char* path, char* component, int componentSize) {
    int pos = *position;
    int out = 0;
    auto put = [&](char c) {
        if (out < componentSize - 1) {
            component[out++] = c;
        }
    };
    if (path[pos] == '\\') {
        put(path[pos++]);
    }
    while (path[pos] != '\0' && path[pos] != '\\') {
        put(path[pos++]);
    }
    if (componentSize > 0) {
        component[out] = '\0';
    }
    *position = pos;
}

// Works in place and does not lengthen the text: "\LONGDIRNAME.TEXT" first loses its final T, then
// has ".TEX" moved down to index 9, giving "\LONGDIRN.TEX".
void MakeShortComponent(char* component) {
    if (component[0] == '\0') {
        return;
    }
    for (char* c = component + 1; *c != '\0'; ++c) {
        if (is_invalid_name_char(*c)) {
            *c = '_';
        }
    }
    // The name part may keep position 0 (normally the backslash) and eight characters; a dot
    // at position 0 does not start an extension.
    constexpr int name_limit = 9;
    int dot = last_dot(component);
    if (dot >= 1) {
        if (strlen(component + dot + 1) > 3) {
            component[dot + 4] = '\0';
        }
        if (dot > name_limit) {
            memmove(component + name_limit, component + dot, strlen(component + dot) + 1);
            dot = name_limit;
        }
    } else if (strlen(component) > static_cast<size_t>(name_limit)) {
        component[name_limit] = '\0';
    }
    // Dots before the last one become underscores, so "\A.B.C" turns into "\A_B.C"; without a dot,
    // dot is -1 and the loop does not run.
    for (int i = 0; i < dot; ++i) {
        if (component[i] == '.') {
            component[i] = '_';
        }
    }
}

// An unchanged name is accepted without a question; of the answers, just -1 refuses.
int ConfirmDirectoryChange(const char* before, const char* after, DirectoryChangeQuestion ask) {
    if (strcmp(before, after) == 0) {
        return 0;
    }
    return ask(after) == -1 ? -1 : 0;
}

// Trims and upper-cases name, then rebuilds it from its root and shortened components: "c:\my
// docs" becomes "C:\MY_DOCS".
int NormalizeDirectoryNameFor(char* name, DirectoryChangeQuestion ask, NetworkPaths network) {
    if (name == nullptr) {
        return -1;
    }
    // The name as entered, kept so that a refused change can be taken back.
    char entered[NormalizeBufferSize];
    char component[NormalizeBufferSize];
    char result[NormalizeBufferSize];
    int entered_size = static_cast<int>(strlen(name)) + 1;
    CopyBounded(entered, name, NormalizeBufferSize);

    remove_leading_spaces(name);
    if (strlen(name) < 2) {
        return -1;
    }
    remove_trailing_spaces_after_first(name);
    upper_case_ascii(name);

    int position = 0;
    char root[PathRootSize];
    // The split stands first in the condition because root and position are needed below even when
    // network paths are allowed.
    if (SplitPathRoot(&position, name, root, PathRootSize) == PathRootNetwork &&
        network == NetworkPathsRefused) {
        return -1;
    }
    CopyBounded(result, root, NormalizeBufferSize);
    while (name[position] != '\0') {
        NextPathComponent(&position, name, component, NormalizeBufferSize);
        MakeShortComponent(component);
        AppendBounded(result, component, NormalizeBufferSize);
    }
    // Neither the root nor a component ever grows, so the result fits where the name was.
    int room = static_cast<int>(strlen(name)) + 1;
    CopyBounded(name, result, room);

    if (ask == nullptr) {
        return 0;
    }
    // The comparison is with the text before trimming and upper-casing, so even "temp" turned into
    // "TEMP" is put to ask.
    int answer = ConfirmDirectoryChange(entered, name, ask);
    if (answer == -1) {
        CopyBounded(name, entered, entered_size);
    }
    return answer;
}
