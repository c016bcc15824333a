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

// The working directory is read before QLX4.INI goes, since the file is what names it.
int RemoveInstallation() {
    char working[UtilityPathSize];
    ReadWorkingDirectory(working);
    char config[UtilityPathSize];
    GetConfigFilePath(config);
    dos::unlink(config);

    // A working directory that is a whole drive would take the drive with it.
    if (working[0] != '\0' && !NamesDriveRoot(working)) {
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
