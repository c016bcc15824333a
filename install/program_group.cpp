// The Program Manager group of the programs that run from the CD, made over DDE from the
// CD's INSTALL.INF or from the built-in items.
#include "installer.h"

#include "common/dde_client.h"
#include "common/dde_command.h"
#include "common/install_inf.h"
#include "common/paths.h"

namespace install {

namespace {

constexpr int CommandSize = 256; // at most 255 characters
constexpr int LineSize = 128;    // a line of INSTALL.INF: at most 127 characters with its end

struct BuiltInItem {
    const char* path;  // null: ProgramFile
    const char* title; // null: ProgramTitle
};
const BuiltInItem BuiltInItems[] = {
    {"\\FREE\\PC\\README.WRI", "Instructions"},
    {nullptr, nullptr},
    {"\\FREE\\PC\\BROWSER\\BROWSER.EXE", "Korvu Type Browser"},
    {"\\KESTRIM.EXE", "Backup or Remove QLX"},
};

// A command that does not fit is not sent and counts as failed.
int Execute(const char* opcode, const char* first, const char* second, unsigned quoted) {
    const char* arguments[] = {first, second};
    char command[CommandSize];
    if (FormatDdeCommand(command, sizeof command, opcode, arguments, second ? 2 : 1, quoted) != 0)
        return -1;
    return DdeExecute(command);
}

int AddItem(const char* relative, const char* title) {
    char path[PathBufferSize];
    CopyBounded(path, InstallConfig.CdRoot, sizeof path);
    JoinPath(path, relative, sizeof path);
    return Execute("AddItem", path, title, 0);
}

// Every item is sent whatever the answers to those before it.
void AddListedItems(dos::FILE* file) {
    char line[LineSize];
    char title[LineSize];
    while (ReadInstallInfItem(file, line, title, LineSize))
        AddItem(line, title);
}

int AddBuiltInItems() {
    for (const BuiltInItem& item : BuiltInItems) {
        const char* path = item.path ? item.path : InstallStrings[ProgramFile];
        const char* title = item.title ? item.title : InstallStrings[ProgramTitle];
        if (AddItem(path, title) != 0)
            return -1;
    }
    return 0;
}

int MakeGroup() {
    const char* name = InstallStrings[GroupName];
    Execute("DeleteGroup", name, nullptr, 1);
    if (Execute("CreateGroup", name, nullptr, 1) != 0)
        return -1;
    char path[PathBufferSize];
    CopyBounded(path, InstallConfig.CdRoot, sizeof path);
    JoinPath(path, "INSTALL.INF", sizeof path);
    if (dos::FILE* file = dos::fopen(path, "rt")) {
        AddListedItems(file);
        dos::fclose(file);
    } else if (AddBuiltInItems() != 0) {
        return -1;
    }
    return Execute("ShowGroup", name, "1", 0) != 0 ? -1 : 0;
}

} // namespace

int CreateProgramGroup() {
    DdeClientWindow = MainWindow;
    int result = -1;
    if (DdeInitiate() == 0)
        result = MakeGroup();
    DdeTerminate();
    return result;
}

} // namespace install
