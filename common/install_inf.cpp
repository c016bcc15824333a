/*
 * Reads each two-line item through ReadListLine, which keeps the pairs aligned, and strips the
 * last character of the path only after the length test has seen it.
 */
#include "common/install_inf.h"

#include "common/list_line.h"

#include <cstring>

namespace {

void DropLastCharacter(char* line) {
    const size_t length = std::strlen(line);
    if (length > 0)
        line[length - 1] = '\0';
}

} // namespace

bool ReadInstallInfItem(dos::FILE* file, char* path, char* title, int size) {
    if (ReadListLine(path, size, file) == nullptr || std::strlen(path) <= 2)
        return false;
    DropLastCharacter(path);
    if (ReadListLine(title, size, file) == nullptr)
        return false;
    DropLastCharacter(title);
    return true;
}
