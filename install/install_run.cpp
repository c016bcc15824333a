// The two installation drivers: check the CD, make the directory trees, copy with progress,
// write QLX4.INI and make the Program Manager group.
#include "installer.h"

#include "common/paths.h"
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
    SetProgressText(ProgressLine1, "%s", GetText(260));
    SetProgressText(ProgressLine2, "%s", GetText(270));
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
    ShowMessage(0, 2, GetMessageText(28), path);
    return -1;
}

// Paths are joined in room to spare and refused when they do not fit the installer's own
// buffers: a name cut to fit would make the wrong folder or file and still report success.
bool FitsPathBuffer(const char* path) {
    return std::strlen(path) < PathBufferSize;
}

// Makes base and the given sub-directories of it, stopping at the first failure.
int EnsureTree(const char* base, const char* const* subdirs, size_t count) {
    char path[2 * PathBufferSize];
    CopyBounded(path, base, sizeof path);
    TrimTrailingWhitespace(path);
    StripTrailingSeparators(path, sizeof path);
    if (EnsureDirectory(path) != 0)
        return -1;
    const size_t length = std::strlen(path);
    for (size_t i = 0; i < count; ++i) {
        path[length] = '\0';
        JoinPath(path, subdirs[i], sizeof path);
        if (!FitsPathBuffer(path)) {
            ShowMessage(0, 2, GetMessageText(28), path);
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
            ShowMessage(0, 2, GetMessageText(5), path);
            SetCursor(previous);
            return -1;
        }
        row.Size = dos::filelength(handle);
        dos::close(handle);
        TotalBytes += row.Size;
    }
    int result = 0;
    if (any_missing) {
        ShowMessage(0, 2, GetMessageText(4), missing, InstallStrings[ProductName]);
        result = -1;
    }
    SetCursor(previous);
    return result;
}

int CreateInstallDirs() {
    static const char* const WorkingTree[] = {"PEND", "PREV"};
    static const char* const FontsTree[] = {"AFM", "PFM", "FONTINFO"};
    if (EnsureTree(InstallConfig.Working, WorkingTree, std::size(WorkingTree)) != 0)
        return -1;
    return EnsureTree(InstallConfig.PrinterFonts, FontsTree, std::size(FontsTree));
}

// The copy goes to a name of its own beside the target: an upgrade that stops or fails in the
// middle must leave the installation's old description file where it was.
bool TemporaryBeside(const char* target, char* temporary, size_t size) {
    char name[2 * PathBufferSize];
    CopyBounded(name, target, sizeof name);
    char* last = std::strrchr(name, '\\');
    last = last ? last + 1 : name;
    if (char* dot = std::strchr(last, '.'))
        *dot = '\0';
    AppendBounded(name, ".$$$", sizeof name);
    if (std::strlen(name) >= size)
        return false;
    CopyBounded(temporary, name, static_cast<int>(size));
    return true;
}

int CopyOneFile(const char* source, const char* target) {
    const int in = dos::open(source, dos::OPEN_READ | dos::OPEN_BINARY);
    if (in < 0) {
        ShowMessage(0, 2, GetMessageText(5), source);
        return -1;
    }
    char temporary[PathBufferSize];
    const bool replaceable =
        dos::access(target, dos::ACCESS_EXISTS) != 0 || dos::access(target, dos::ACCESS_WRITE) == 0;
    const int out =
        replaceable && TemporaryBeside(target, temporary, sizeof temporary)
            ? dos::open(temporary,
                        dos::OPEN_WRITE | dos::OPEN_BINARY | dos::OPEN_CREATE | dos::OPEN_TRUNCATE,
                        dos::PERM_READ | dos::PERM_WRITE)
            : -1;
    if (out < 0) {
        dos::close(in);
        ShowMessage(0, 2, GetMessageText(6), target);
        return -1;
    }
    static char buffer[CopyChunk];
    int32_t copied = 0;
    for (;;) {
        const int read = dos::read(in, buffer, CopyChunk);
        if (read == 0) {
            dos::close(out);
            dos::close(in);
            // Only a whole copy takes the old file's place.
            if ((dos::unlink(target) == 0 || dos::last_error() == dos::ERR_NOENT) &&
                dos::rename(temporary, target) == 0)
                return 0;
            ShowMessage(0, 2, GetMessageText(7), target);
            dos::unlink(temporary);
            return -1;
        }
        if (read < 0) {
            ShowMessage(0, 2, GetMessageText(8), source);
            break;
        }
        copied += read;
        if (ReportCopyProgress(copied) != 0)
            break;
        if (dos::write(out, buffer, static_cast<unsigned>(read)) < read) {
            ShowMessage(0, 2, GetMessageText(7), target);
            break;
        }
    }
    dos::close(out);
    dos::close(in);
    dos::unlink(temporary);
    return -1;
}

int CopyInstallFiles(int kind) {
    ResetProgress();
    SetProgressText(ProgressLine1, "%s", GetText(260));
    for (const InstallFile& row : InstallFileTable) {
        if (!Selected(row, kind))
            continue;
        char source[PathBufferSize];
        CopyBounded(source, InstallConfig.CdRoot, sizeof source);
        JoinPath(source, row.Name, sizeof source);
        char target[2 * PathBufferSize];
        CopyBounded(target, InstallConfig.Working, sizeof target);
        if (row.SubDir != nullptr)
            JoinPath(target, row.SubDir, sizeof target);
        JoinPath(target, row.Name, sizeof target);
        if (!FitsPathBuffer(target)) {
            ShowMessage(0, 2, GetMessageText(6), target);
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
        failure = 36;
    } else if (CopyInstallFiles(0) != 0) {
        failure = 30;
    } else {
        ResetProgress();
        SetLines();
        CreateConfigFile();
        // A configuration file left half written would make the next run take this machine
        // for an installed one: a fresh installation that cannot write it leaves none.
        if (WriteConfigFile(0) == 0) {
            dos::unlink(InstallConfig.ConfigFilePath);
            failure = 36;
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
        PostStopQuestion(30);
        return -1;
    }
    InstallFlags = static_cast<WORD>((InstallFlags & ~FirstTime) | FirstUpgrade);
    if (CopyInstallFiles(0) != 0) {
        CloseProgress();
        PostStopQuestion(30);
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
    std::snprintf(further, sizeof further, GetText(280), InstallFileTable[0].Name,
                  static_cast<long>(InstallFileTable[0].Size));
    ShowMessage(0, 0, GetMessageText(32), InstallStrings[ProductName], version_text, further);
    return 0;
}

} // namespace install
