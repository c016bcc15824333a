// The walk over a directory tree that Backup, Restore and Uninstall build on: every file of a
// folder, then each subfolder depth first, its folder action after everything inside it.
#include "kestrim.h"

namespace kestrim {

namespace {

// What the folder search of a walk enters: a plain folder, no other attribute bit.
constexpr uint8_t PlainFolder = dos::ATTR_SUBDIR;

void JoinName(char* path, const char* folder, const char* name) {
    CopyBounded(path, folder, UtilityPathSize);
    AppendBackslash(path);
    AppendBounded(path, name, UtilityPathSize);
}

} // namespace

int WalkTree(const char* root, const char* pattern, TreeAction file_action,
             const char* file_context, TreeAction folder_action, const char* folder_context) {
    int answer = 0;
    char path[UtilityPathSize];
    dos::find_t found;

    if (file_action != nullptr) {
        char search[UtilityPathSize];
        JoinName(search, root, pattern);
        unsigned error = dos::findfirst(search, dos::ATTR_NORMAL, &found);
        while (error == 0 && answer == 0) {
            JoinName(path, root, found.name);
            answer = file_action(path, file_context);
            if (answer == 0)
                error = dos::findnext(&found);
        }
    }

    char search[UtilityPathSize];
    JoinName(search, root, "*.*");
    unsigned error = dos::findfirst(search, dos::ATTR_SUBDIR, &found);
    while (error == 0 && answer == 0) {
        if (found.attrib == PlainFolder && found.name[0] != '.') {
            JoinName(path, root, found.name);
            answer =
                WalkTree(path, pattern, file_action, file_context, folder_action, folder_context);
            if (answer == 0 && folder_action != nullptr)
                answer = folder_action(path, folder_context);
        }
        if (answer == 0)
            error = dos::findnext(&found);
    }
    return answer;
}

} // namespace kestrim
