// The two installation drivers: check the CD, make the directory trees, copy with progress,
// write QLX4.INI and make the Program Manager group.
#include "installer.h"

#include "common/paths.h"
#include "install_ids.h"
#include "program_group.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace install {

int32_t TotalBytes;
int32_t DoneBytes;
int32_t CurrentSize;
bool StopQuestionPosted;

namespace {

struct InstallFile {
    const char* Name;
    const char* SubDir;
    int16_t Kind;
    int32_t Size;
};
InstallFile InstallFileTable[] = {
    {"cdr0m.des", nullptr, 1, 0},
};

constexpr int MissingListSize = 150;
constexpr unsigned CopyChunk = 10240;
constexpr int FurtherLineSize = 200;

bool Selected(const InstallFile& row, int kind) {
    return kind == 0 || row.Kind == kind;
}

void SetLines() {
    SetProgressText(IDC_PROGRESS_LINE1, "%s", GetText(IDS_CREATING_CONFIGURATION));
    SetProgressText(IDC_PROGRESS_LINE2, "%s", GetText(IDS_PLEASE_WAIT));
}

void PostStopQuestion(WORD message) {
    StopQuestionPosted = true;
    PostMessage(MainWindow, WM_COMMAND, CMD_CANCEL, MAKELPARAM(message, 0));
}

int EnsureDirectory(const char* path) {
    if (dos::access(path, dos::ACCESS_EXISTS) == 0)
        return 0;
    if (dos::mkdir(path) == 0)
        return 0;
    ShowMessage(0, 2, GetMessageText(MSG_CANT_CREATE_DIRECTORY), path);
    return -1;
}

// Makes base and the given sub-directories of it, stopping at the first failure. A folder whose
// path does not fit the installer's own buffers is refused: made under a cut name, it would be
// the wrong folder and still count as made.
int EnsureTree(const char* base, const char* const* subdirs, size_t count) {
    // Room for the message to name the whole of a path that does not fit.
    char path[2 * PathBufferSize];
    CopyBounded(path, base, sizeof path);
    TrimTrailingWhitespace(path);
    StripTrailingSeparators(path, sizeof path);
    if (EnsureDirectory(path) != 0)
        return -1;
    const size_t length = std::strlen(path);
    for (size_t i = 0; i < count; ++i) {
        path[length] = '\0';
        if (!JoinWhole(path, subdirs[i], PathBufferSize)) {
            ShowMessage(0, 2, GetMessageText(MSG_CANT_CREATE_DIRECTORY),
                        JoinPath(path, subdirs[i], sizeof path));
            return -1;
        }
        if (EnsureDirectory(path) != 0)
            return -1;
    }
    return 0;
}

int CheckSourceFiles(int kind) {
    HCURSOR previous = SetCursor(HourglassCursor);
    TotalBytes = 0;
    DoneBytes = 0;
    char missing[MissingListSize] = "";
    bool any_missing = false;
    for (InstallFile& row : InstallFileTable) {
        if (!Selected(row, kind))
            continue;
        char path[PathBufferSize];
        CopyBounded(path, InstallConfig.CdRoot, sizeof path);
        JoinPath(path, row.Name, sizeof path);
        if (dos::access(path, dos::ACCESS_EXISTS) != 0) {
            AppendBounded(missing, path, sizeof missing);
            AppendBounded(missing, "\n", sizeof missing);
            any_missing = true;
            continue;
        }
        const int handle = dos::open(path, dos::OPEN_READ | dos::OPEN_BINARY);
        if (handle < 0) {
            ShowMessage(0, 2, GetMessageText(MSG_CANT_OPEN_CD_FILE), path);
            SetCursor(previous);
            return -1;
        }
        row.Size = dos::filelength(handle);
        dos::close(handle);
        TotalBytes += row.Size;
    }
    int result = 0;
    if (any_missing) {
        ShowMessage(0, 2, GetMessageText(MSG_FILES_MISSING), missing, InstallStrings[ProductName]);
        result = -1;
    }
    SetCursor(previous);
    return result;
}

// An upgrade takes the working directory that QLX4.INI records, which may be empty or name a
// place of the system's own (written by hand, or by an older version): the tree must not be
// built there, nor the utility later remove it.
bool IsUsableWorkingDirectory(const char* working) {
    char path[PathBufferSize];
    CopyBounded(path, working, sizeof path);
    TrimTrailingWhitespace(path);
    StripTrailingSeparators(path, sizeof path);
    return path[0] != '\0' && !IsReservedDirectory(path) && !IsReservedDirectory(working);
}

int CreateInstallDirs() {
    static const char* const WorkingTree[] = {"PEND", "PREV"};
    static const char* const FontsTree[] = {"AFM", "PFM", "FONTINFO"};
    if (!IsUsableWorkingDirectory(InstallConfig.Working)) {
        ShowMessage(0, 2, GetMessageText(MSG_CANT_CREATE_DIRECTORY), InstallConfig.Working);
        return -1;
    }
    if (EnsureTree(InstallConfig.Working, WorkingTree, std::size(WorkingTree)) != 0)
        return -1;
    return EnsureTree(InstallConfig.PrinterFonts, FontsTree, std::size(FontsTree));
}

// The target is written beside its place and takes it only when whole: an upgrade that stops
// or fails in the middle keeps the installation's old description file as it was.
int CopyOneFile(const char* source, const char* target) {
    const int in = dos::open(source, dos::OPEN_READ | dos::OPEN_BINARY);
    if (in < 0) {
        ShowMessage(0, 2, GetMessageText(MSG_CANT_OPEN_CD_FILE), source);
        return -1;
    }
    const int out = dos::open(
        target, dos::OPEN_WRITE | dos::OPEN_BINARY | dos::OPEN_CREATE | dos::OPEN_TRUNCATE,
        dos::PERM_READ | dos::PERM_WRITE);
    if (out < 0) {
        dos::close(in);
        ShowMessage(0, 2, GetMessageText(MSG_CANT_OPEN_OUTPUT), target);
        return -1;
    }
    static char buffer[CopyChunk];
    int32_t copied = 0;
    for (;;) {
        const int read = dos::read(in, buffer, CopyChunk);
        if (read == 0) {
            dos::close(in);
            if (dos::close(out) == 0)
                return 0;
            ShowMessage(0, 2, GetMessageText(MSG_WRITE_ERROR), target);
            return -1;
        }
        if (read < 0) {
            ShowMessage(0, 2, GetMessageText(MSG_READ_ERROR), source);
            break;
        }
        copied += read;
        if (ReportCopyProgress(copied) != 0)
            break;
        if (dos::write(out, buffer, static_cast<unsigned>(read)) < read) {
            ShowMessage(0, 2, GetMessageText(MSG_WRITE_ERROR), target);
            break;
        }
    }
    dos::discard(out);
    dos::close(in);
    return -1;
}

// A row's target below the working directory, in a buffer of size bytes: false when the whole
// of it does not fit, since a cut name would be some other file.
bool TargetPath(const InstallFile& row, char* target, int size) {
    CopyBounded(target, InstallConfig.Working, size);
    return (row.SubDir == nullptr || JoinWhole(target, row.SubDir, size)) &&
           JoinWhole(target, row.Name, size);
}

int CopyInstallFiles(int kind) {
    ResetProgress();
    SetProgressText(IDC_PROGRESS_LINE1, "%s", GetText(IDS_CREATING_CONFIGURATION));
    for (const InstallFile& row : InstallFileTable) {
        if (!Selected(row, kind))
            continue;
        char source[PathBufferSize];
        CopyBounded(source, InstallConfig.CdRoot, sizeof source);
        JoinPath(source, row.Name, sizeof source);
        char target[PathBufferSize];
        if (!TargetPath(row, target, sizeof target)) {
            // The message names the whole of it, which only a larger buffer holds.
            char whole[2 * PathBufferSize];
            TargetPath(row, whole, sizeof whole);
            ShowMessage(0, 2, GetMessageText(MSG_CANT_OPEN_OUTPUT), whole);
            return -1;
        }
        CurrentSize = row.Size;
        if (CopyOneFile(source, target) != 0)
            return -1;
        DoneBytes += CurrentSize;
    }
    return 0;
}

} // namespace

void ResetRunData() {
    TotalBytes = 0;
    DoneBytes = 0;
    CurrentSize = 0;
    StopQuestionPosted = false;
    for (InstallFile& row : InstallFileTable)
        row.Size = 0;
}

int RunFreshInstall() {
    HCURSOR previous = SetCursor(HourglassCursor);
    OpenProgress(MainWindow, 0);
    SetLines();
    WORD failure = 0;
    int result = 0;
    if (CheckSourceFiles(0) != 0 || CreateInstallDirs() != 0) {
        failure = MSG_INSTALLATION_FAILURE;
    } else if (CopyInstallFiles(0) != 0) {
        failure = MSG_STOP_INSTALLATION;
    } else {
        ResetProgress();
        SetLines();
        CreateConfigFile();
        // A configuration file left half written would make the next run take this machine
        // for an installed one: a fresh installation that cannot write it leaves none.
        if (WriteConfigFile(0) == 0) {
            dos::unlink(InstallConfig.ConfigFilePath);
            failure = MSG_INSTALLATION_FAILURE;
        }
    }
    if (failure != 0) {
        PostStopQuestion(failure);
        CloseProgress();
        if (previous != 0)
            SetCursor(previous);
        return -1;
    }
    CloseProgress();
    if (CreateProgramGroup() == 0) {
        CloseProgress();
        result = 0;
    } else {
        result = 1;
    }
    if (previous != 0)
        SetCursor(previous);
    return result;
}

int RunUpgrade() {
    OpenProgress(MainWindow, 0);
    if (CheckSourceFiles(0) != 0 || CreateInstallDirs() != 0) {
        CloseProgress();
        PostStopQuestion(MSG_STOP_INSTALLATION);
        return -1;
    }
    InstallFlags = static_cast<WORD>((InstallFlags & ~FirstTime) | FirstUpgrade);
    if (CopyInstallFiles(0) != 0) {
        CloseProgress();
        PostStopQuestion(MSG_STOP_INSTALLATION);
        return -1;
    }
    WriteConfigFile(0);
    CloseProgress();
    CreateProgramGroup();

    // The version of the CD (410 reads 4.10) and a line naming the description file.
    int16_t application = 0;
    int16_t version = 0;
    char version_text[16] = "";
    if (ReadDiskId(&application, &version) == 0)
        std::snprintf(version_text, sizeof version_text, "%d.%02d", version / 100, version % 100);
    char further[FurtherLineSize];
    std::snprintf(further, sizeof further, GetText(IDS_DESCRIPTION_FILE), InstallFileTable[0].Name,
                  static_cast<long>(InstallFileTable[0].Size));
    ShowMessage(0, 0, GetMessageText(MSG_UPDATE_COMPLETED), InstallStrings[ProductName],
                version_text, further);
    return 0;
}

} // namespace install
