// The Program Manager group "Quillex": deleted by Uninstall, and made again after a restore
// onto a machine that had none, from the items of the CD's install.inf or, when that file is
// missing, four built-in ones.
#include "kestrim.h"

#include "common/dde_client.h"
#include "common/dde_command.h"
#include "common/install_inf.h"

namespace kestrim {

const char ProgramGroupName[] = "Quillex";

namespace {

struct BuiltInItem {
    const char* path; // relative to the CD directory
    const char* title;
};
const BuiltInItem BuiltInItems[] = {
    {"FREE\\PC\\README.WRI", "Readme First"},
    {"FREE\\PC\\BROWSER\\BROWSER.EXE", "Korvu Type Browser"},
    {"QLX.EXE", "Korvu Purchaser"},
    {"KESTRIM.EXE", "Backup or Remove QLX"},
};

constexpr int LineSize = UtilityPathSize; // at most 199 characters with the line end

int AddItem(const char* path, const char* title) {
    return ExecuteGroupCommand("AddItem", path, title, 0);
}

// Each item sent makes its answer the running result; every pair is sent whatever came before.
void AddListedItems(dos::FILE* file, const char* cd_directory, int* result) {
    char base[UtilityPathSize];
    CopyBounded(base, cd_directory, sizeof base);
    DropTrailingBackslash(base);

    char line[LineSize];
    char title[LineSize];
    while (ReadInstallInfItem(file, line, title, LineSize)) {
        char path[UtilityPathSize];
        CopyBounded(path, base, sizeof path);
        AppendBounded(path, line, sizeof path);
        *result = AddItem(path, title);
    }
}

} // namespace

int ExecuteGroupCommand(const char* opcode, const char* first, const char* second,
                        unsigned quoted) {
    const char* arguments[] = {first, second};
    char command[DdeCommandSize];
    if (FormatDdeCommand(command, sizeof command, opcode, arguments, second != nullptr ? 2 : 1,
                         quoted) != 0)
        return -1;
    return DdeExecute(command);
}

int DeleteProgramGroup() {
    if (DdeInitiate() != 0)
        return 1;
    const int answer = ExecuteGroupCommand("DeleteGroup", ProgramGroupName, nullptr, 1);
    DdeTerminate();
    return answer;
}

int RecreateProgramGroup() {
    char cd_directory[UtilityPathSize];
    if (ReadConfigText("Install1", "CDROMDrive", cd_directory) == 0)
        return 0;

    int result = -1;
    if (DdeInitiate() == 0)
        result = ExecuteGroupCommand("CreateGroup", ProgramGroupName, nullptr, 1);

    char list[UtilityPathSize];
    CopyBounded(list, cd_directory, sizeof list);
    AppendBackslash(list);
    AppendBounded(list, "install.inf", sizeof list);
    if (dos::FILE* file = dos::fopen(list, "rt")) {
        AddListedItems(file, cd_directory, &result);
        dos::fclose(file);
    } else {
        for (const BuiltInItem& item : BuiltInItems) {
            if (result != 0)
                break;
            char path[UtilityPathSize];
            CopyBounded(path, cd_directory, sizeof path);
            AppendBackslash(path);
            AppendBounded(path, item.path, sizeof path);
            result = AddItem(path, item.title);
        }
    }
    if (result == 0)
        result = ExecuteGroupCommand("ShowGroup", ProgramGroupName, "1", 0);
    DdeTerminate();
    return result;
}

} // namespace kestrim
