// Where the utility finds QLX4.INI and how it reads its keys. Every operation reads the file
// afresh: nothing of it is kept between operations.
#include "kestrim.h"

namespace kestrim {

void GetConfigFilePath(char* path) {
    path[0] = '\0';
    const UINT length = GetWindowsDirectory(path, UtilityPathSize);
    if (length == 0 || length >= UtilityPathSize) {
        path[0] = '\0';
        return;
    }
    AppendBackslash(path);
    AppendBounded(path, "QLX4.INI", UtilityPathSize);
}

int ReadConfigText(const char* section, const char* key, char* value) {
    char file[UtilityPathSize];
    GetConfigFilePath(file);
    value[0] = '\0';
    if (file[0] == '\0')
        return 0;
    return GetPrivateProfileString(section, key, "", value, UtilityPathSize, file);
}

int ReadWorkingDirectory(char* working) {
    return ReadConfigText("Install1", "Working", working);
}

} // namespace kestrim
