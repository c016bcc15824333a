// Restore: a backup's QLX4.INI back into the Windows directory, its paths moved off the drive
// the utility runs from, then the working-directory tree; the program group comes back too
// when there was no installation before.
#include "kestrim.h"

#include <cstring>

namespace kestrim {

namespace {

constexpr char DefaultWorking[] = "C:\\QLX4";
constexpr char DefaultPrinterFonts[] = "C:\\PSFONTS";

// The walk's root and the working directory it restores into, for the tree actions.
char RestoreRoot[UtilityPathSize];
char RestoreWorking[UtilityPathSize];

// False when the destination would not fit: a cut path names another file.
bool BuildDestination(char* destination, const char* path) {
    return JoinInFolder(destination, RestoreWorking, path + std::strlen(RestoreRoot));
}

// One letter names a drive's root; a longer source is a directory to look in.
void CompleteSource(char* prefix, const char* source) {
    CopyBounded(prefix, source, UtilityPathSize);
    if (std::strlen(prefix) == 1)
        AppendBounded(prefix, ":\\", UtilityPathSize);
    else
        AppendBackslash(prefix);
}

bool OnDrive(const char* path, char drive) {
    return path[0] != '\0' && UpperAscii(path[0]) == UpperAscii(drive);
}

// Paths that the backup recorded on the drive the utility now runs from go back to the
// default directories on drive C.
void MovePathsOffDrive(const char* config, char drive) {
    char value[UtilityPathSize];
    ReadWorkingDirectory(value);
    if (OnDrive(value, drive)) {
        WritePrivateProfileString("Install1", "Working", DefaultWorking, config);
        char purchase[UtilityPathSize];
        CopyBounded(purchase, DefaultWorking, sizeof purchase);
        AppendBounded(purchase, "\\PURCHASE.FIL", sizeof purchase);
        WritePrivateProfileString("Settings", "PurchaseFile", purchase, config);
    }
    ReadConfigText("SetupInfo", "PrinterFonts", value);
    if (OnDrive(value, drive))
        WritePrivateProfileString("SetupInfo", "PrinterFonts", DefaultPrinterFonts, config);
}

// The backup's own QLX4.INI, read where it lies: a profile name without a path would be taken
// from the Windows directory instead.
int ReadBackupWorking(const char* backup, char* working) {
    working[0] = '\0';
    char full[2 * UtilityPathSize];
    if (dos::fullpath(full, backup, sizeof full) == nullptr)
        return 0;
    return GetPrivateProfileString("Install1", "Working", "", working, UtilityPathSize, full);
}

// The copy carries no attributes over: an installed file keeps its own, and one that is
// read-only is replaced all the same, since it is the installation's.
bool RestoreOneFile(const char* path, const char* destination) {
    unsigned attributes = 0;
    const bool existed =
        dos::getfileattr(destination, &attributes) == 0 && (attributes & dos::ATTR_SUBDIR) == 0;
    const bool read_only = existed && (attributes & dos::ATTR_READONLY) != 0;
    if (read_only && dos::setfileattr(destination, attributes & ~dos::ATTR_READONLY) != 0)
        return false;
    const bool copied = CopyWholeFile(path, destination) != 0;
    if (read_only)
        dos::setfileattr(destination, attributes);
    return copied;
}

} // namespace

int RestoreFileAction(const char* path, const char*) {
    char destination[UtilityPathSize];
    if (!BuildDestination(destination, path))
        return 1;
    MakeFileDirectories(destination);
    return RestoreOneFile(path, destination) ? 0 : 1;
}

int RestoreFolderAction(const char* path, const char*) {
    char destination[UtilityPathSize];
    if (!BuildDestination(destination, path) || !AppendWhole(destination, "\\*.*", UtilityPathSize))
        return 1;
    MakeFileDirectories(destination);
    return 0;
}

int RestoreInstallation(const char* source) {
    char value[UtilityPathSize];
    const bool had_installation = ReadWorkingDirectory(value) > 0;

    char prefix[UtilityPathSize];
    CompleteSource(prefix, source);
    char config[UtilityPathSize];
    GetConfigFilePath(config);
    char backup[UtilityPathSize];
    CopyBounded(backup, prefix, sizeof backup);
    AppendBounded(backup, "QLX4.INI", sizeof backup);

    // Where the tree lies on the backup follows from the working directory the backup
    // recorded, whatever this machine makes of it below; where it goes is known before
    // anything is changed, and a place of the system's own is refused before that.
    char recorded[UtilityPathSize];
    ReadBackupWorking(backup, recorded);
    char own[UtilityPathSize];
    const bool have_own = GetModuleDirectory(hInstance, own, sizeof own) != 0;
    if (have_own && recorded[0] != '\0' &&
        (IsReservedDirectory(recorded) ||
         IsReservedDirectory(OnDrive(recorded, own[0]) ? DefaultWorking : recorded)))
        return 0;

    int answer = 0;
    if (CopyWholeFile(backup, config)) {
        if (!have_own)
            return 0;
        WritePrivateProfileString("Install1", "CDROMDrive", own, config);
        MovePathsOffDrive(config, own[0]);

        if (ReadWorkingDirectory(RestoreWorking) > 0 && !IsReservedDirectory(RestoreWorking)) {
            CopyBounded(RestoreRoot, prefix, sizeof RestoreRoot);
            const char* relative = PathAfterRoot(recorded[0] != '\0' ? recorded : RestoreWorking);
            if (relative[0] != '\0') {
                AppendBounded(RestoreRoot, relative, sizeof RestoreRoot);
                AppendBackslash(RestoreRoot);
            }
            answer = WalkTree(RestoreRoot, "*.*", RestoreFileAction, source, RestoreFolderAction,
                              source) == 0
                         ? 1
                         : 0;
        }
    }
    if (!had_installation)
        RecreateProgramGroup();
    return answer;
}

} // namespace kestrim
