// The walk over a directory tree that Backup, Restore and Uninstall build on: every file of a
// folder, then each subfolder depth first, its folder action after everything inside it.
#include "kestrim.h"

namespace kestrim {

namespace {

// What the folder search of a walk enters: a plain folder, no other attribute bit.
constexpr uint8_t PlainFolder = dos::ATTR_SUBDIR;

// The search answers that end a folder's entries: no more of them, none at all, or no such
// folder. Any other (a drive that stops answering, a read error) must not pass for an empty
// folder, or a backup would report success without the folder's files.
constexpr unsigned NoMoreFiles = 18;
constexpr unsigned FileNotFound = 2;
constexpr unsigned PathNotFound = 3;

// 0 when the search ended as a folder's entries end, 1 when it failed.
int SearchEnded(unsigned error) {
    return error == NoMoreFiles || error == FileNotFound || error == PathNotFound ? 0 : 1;
}

} // namespace

int WalkTree(const char* root, const char* pattern, TreeAction file_action,
             const char* file_context, TreeAction folder_action, const char* folder_context) {
    int answer = 0;
    char path[UtilityPathSize];
    dos::find_t found;

    if (file_action != nullptr) {
        char search[UtilityPathSize];
        if (!JoinInFolder(search, root, pattern))
            return 1;
        unsigned error = dos::findfirst(search, dos::ATTR_NORMAL, &found);
        while (error == 0 && answer == 0) {
            answer = JoinInFolder(path, root, found.name) ? file_action(path, file_context) : 1;
            if (answer == 0)
                error = dos::findnext(&found);
        }
        if (answer == 0)
            answer = SearchEnded(error);
        if (answer != 0)
            return answer;
    }

    char search[UtilityPathSize];
    if (!JoinInFolder(search, root, "*.*"))
        return 1;
    unsigned error = dos::findfirst(search, dos::ATTR_SUBDIR, &found);
    while (error == 0 && answer == 0) {
        if (found.attrib == PlainFolder && found.name[0] != '.') {
            answer = JoinInFolder(path, root, found.name)
                         ? WalkTree(path, pattern, file_action, file_context, folder_action,
                                    folder_context)
                         : 1;
            if (answer == 0 && folder_action != nullptr)
                answer = folder_action(path, folder_context);
        }
        if (answer == 0)
            error = dos::findnext(&found);
    }
    return answer != 0 ? answer : SearchEnded(error);
}

} // namespace kestrim
