// Backup: QLX4.INI and the working-directory tree copied below a target drive or directory,
// in the layout that Restore reads back.
#include "kestrim.h"

#include <cstring>

namespace kestrim {

namespace {

// The working directory of the backup under way, which the tree actions cut off the paths
// that the walk hands them.
char BackupWorking[UtilityPathSize];

const char* RelativeToWorking(const char* path) {
    const char* relative = path + std::strlen(BackupWorking);
    return *relative == '\\' ? relative + 1 : relative;
}

// A target of one letter names a drive's root; any other target must begin with a drive.
bool CompleteTarget(char* target) {
    const size_t length = std::strlen(target);
    if (length == 0)
        return false;
    if (length > 1 && target[1] != ':')
        return false;
    if (length == 1)
        AppendBounded(target, ":\\", UtilityPathSize);
    else if (length == 2)
        AppendBounded(target, "\\", UtilityPathSize);
    return true;
}

// Free clusters x sectors per cluster x bytes per sector, as a signed 32-bit number.
bool HasRoomForBackup(const char* target) {
    dos::diskfree_t free_space;
    if (dos::getdiskfree(static_cast<unsigned>(target[0] & 0x1F), &free_space) != 0)
        return false;
    const uint32_t bytes = uint32_t{free_space.avail_clusters} * free_space.sectors_per_cluster *
                           free_space.bytes_per_sector;
    return static_cast<int32_t>(bytes) >= BackupFreeSpaceNeeded;
}

} // namespace

int BackupFileAction(const char* path, const char* destination) {
    char target[UtilityPathSize];
    CopyBounded(target, destination, sizeof target);
    if (!AppendWhole(target, RelativeToWorking(path), UtilityPathSize))
        return 1;
    MakeFileDirectories(target);
    return CopyWholeFile(path, target) ? 0 : 1;
}

int BackupFolderAction(const char* path, const char* destination) {
    char target[UtilityPathSize];
    CopyBounded(target, destination, sizeof target);
    if (!AppendWhole(target, RelativeToWorking(path), UtilityPathSize) ||
        !AppendWhole(target, "\\*.*", UtilityPathSize))
        return 1;
    MakeFileDirectories(target);
    return 0;
}

int BackupInstallation(char* target) {
    // A working directory that is a drive's root or the Windows directory is no tree of its
    // own to save, nor is its DATA folder the installation's to empty.
    if (ReadWorkingDirectory(BackupWorking) == 0 || BackupWorking[0] == '\0' ||
        IsReservedDirectory(BackupWorking))
        return 0;

    // The DATA folder is emptied on every run, before the target is looked at.
    char data[UtilityPathSize];
    CopyBounded(data, BackupWorking, sizeof data);
    AppendBackslash(data);
    AppendBounded(data, "DATA", sizeof data);
    EmptyDirectory(data);

    if (!CompleteTarget(target) || !HasRoomForBackup(target))
        return 0;
    if (!MakeDirectoryPath(target))
        return 0;

    char base[UtilityPathSize];
    CopyBounded(base, target, sizeof base);
    AppendBackslash(base);

    // The configuration file is what makes a target a backup to restore: it goes first and
    // comes back last, so that a backup that fails or is cut short never looks like a whole one.
    char source[UtilityPathSize];
    GetConfigFilePath(source);
    char copy[UtilityPathSize];
    CopyBounded(copy, base, sizeof copy);
    AppendBounded(copy, "QLX4.INI", sizeof copy);
    if (NameSameFile(source, copy) ||
        (dos::unlink(copy) != 0 && dos::last_error() != dos::ERR_NOENT))
        return 0;

    char tree[UtilityPathSize];
    CopyBounded(tree, base, sizeof tree);
    const char* relative = PathAfterRoot(BackupWorking);
    if (relative[0] != '\0') {
        AppendBounded(tree, relative, sizeof tree);
        AppendBackslash(tree);
    }
    if (WalkTree(BackupWorking, "*.*", BackupFileAction, tree, BackupFolderAction, tree) != 0)
        return 0;
    return CopyWholeFile(source, copy) ? 1 : 0;
}

} // namespace kestrim
