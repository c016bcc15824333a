// Uninstall: QLX4.INI, the working-directory tree and the program group removed, without
// a word about what could not be removed.
#include "kestrim.h"

namespace kestrim {

int DeleteFileAction(const char* path, const char*) {
    dos::unlink(path);
    return 0;
}

// A folder that is the current directory cannot go; one level up it can.
int RemoveFolderAction(const char* path, const char*) {
    if (dos::rmdir(path) != 0) {
        dos::chdir("..");
        dos::rmdir(path);
    }
    return 0;
}

// The working directory is read before QLX4.INI goes, since the file is what names it. One
// that is a drive's root or the Windows directory would take the system with it: then nothing
// at all is removed.
int RemoveInstallation() {
    char working[UtilityPathSize];
    ReadWorkingDirectory(working);
    if (IsReservedDirectory(working))
        return 0;
    char config[UtilityPathSize];
    GetConfigFilePath(config);
    dos::unlink(config);

    if (working[0] != '\0') {
        WalkTree(working, "*.*", DeleteFileAction, nullptr, RemoveFolderAction, nullptr);
        if (dos::rmdir(working) != 0) {
            char root[4];
            CopyBounded(root, working, sizeof root);
            dos::chdir(root);
            dos::rmdir(working);
        }
    }
    return DeleteProgramGroup() == 0 ? 1 : 0;
}

} // namespace kestrim
