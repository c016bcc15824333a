// Text operations on DOS paths in caller-owned, fixed-size buffers, shared by both programs.
//
// Every size below is the whole buffer in bytes, terminator included; no operation writes
// past it, and a text that does not fit is cut. Letters are the ASCII letters only, white
// space is the six bytes space, tab, LF, VT, FF and CR, and bytes from 0x80 up are in no
// class: nothing here depends on the host's locale.
#pragma once

#include <win16/types.h>

// Buffer sizes whose truncation is behaviour.
constexpr int InstallerPathSize = 128;    // the installer's directories and paths
constexpr int UtilityPathSize = 200;      // the utility's directories and paths
constexpr int ModuleDirectorySize = 256;  // the installer's own directory at start-up
constexpr int MissingFilesTextSize = 150; // the installer's list of missing CD files
constexpr int NormalizeBufferSize = 256;  // each working buffer of NormalizeDirectoryName
constexpr int PathRootSize = 3;           // the root text of SplitPathRoot: "C:" or "\"

// The sixteen characters a component may not hold; each becomes an underscore.
extern const char InvalidNameChars[];

enum PathRootKind { PathRootOther, PathRootNetwork };

bool IsLetterChar(char c);     // A-Z, a-z
bool IsWhiteSpaceChar(char c); // space, tab, LF, VT, FF, CR

// The directory of the program's own file with its trailing backslash: 1, or 0 on failure.
// The caller passes its instance: both programs run in one session and link this library,
// so a handle kept here would be shared between them.
int GetModuleDirectory(HINSTANCE instance, char* buffer, int size);

bool IsDriveSpec(const char* text); // a letter, then a colon

// A directory that no installation may take for its own: the root of a drive, the Windows
// directory, a directory that holds it or one inside it, however the path spells it ("C:\.",
// ".." from the right place, "C:\WINDOWS\SYSTEM"). Decided by the full path the platform
// resolves, with and without the blanks around the text; a path that names nothing on the
// machine (no such drive, a name no path may hold) is none, since nothing can be made or
// removed there either.
bool IsReservedDirectory(const char* path);

char* AppendBounded(char* dest, const char* source, int size);
char* CopyBounded(char* dest, const char* source, int size);

// Joins with exactly one backslash between the two (a slash counts as one too).
char* JoinPath(char* path, const char* name, int size);

// All or nothing, for a path that is of no use cut short (it would name another file): each
// writes only when the whole of its result fits in size bytes and answers whether it did;
// otherwise the text is left as it was. Each program passes its own buffer size.
bool AppendWhole(char* dest, const char* text, int size);
bool JoinWhole(char* path, const char* name, int size); // joined as JoinPath joins

// Drops trailing separators but keeps a root ("C:\", "\"); a bare drive gains its root
// backslash when the buffer has room for it.
char* StripTrailingSeparators(char* path, int size);

char* TrimTrailingWhitespace(char* text);

// Drops one backslash from the end of the text, when it ends with one.
char* DropTrailingBackslash(char* path);

// Root of a path: "\" and position 1 for a network path, "C:" and 2 after a drive, else
// empty and 0.
PathRootKind SplitPathRoot(int* position, const char* path, char* root, int rootSize);

// The component at *position: its leading backslash, if any, and the name up to the next
// backslash. *position moves past the whole component even when the buffer cuts it.
void NextPathComponent(int* position, const char* path, char* component, int componentSize);

// Makes one component a valid 8.3 name in place; it never grows.
void MakeShortComponent(char* component);

// Asks the user to accept a changed directory name: 0 accepted, -1 refused.
using DirectoryChangeQuestion = int (*)(const char* changedName);

// 0 when the two texts are equal byte for byte, else what the question answers.
int ConfirmDirectoryChange(const char* before, const char* after, DirectoryChangeQuestion ask);

// Trims, upper-cases and 8.3-converts a typed directory name in place: 0 accepted, -1
// refused. The installer passes its question, the utility a null one: only the question
// differs, so with none the name is never confirmed and never restored.
int NormalizeDirectoryName(char* name, DirectoryChangeQuestion ask);

// The same with the DOS version's answer given rather than asked of the platform.
enum NetworkPaths { NetworkPathsRefused, NetworkPathsAllowed };
int NormalizeDirectoryNameFor(char* name, DirectoryChangeQuestion ask, NetworkPaths network);
