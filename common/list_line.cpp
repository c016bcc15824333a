/*
 * Wraps the stream's fgets: a full buffer that does not end in a line feed marks a cut line, whose
 * remainder is read and discarded.
 */
#include "common/list_line.h"

#include <cstring>

char* ReadListLine(char* line, int size, dos::FILE* file) {
    if (dos::fgets(line, size, file) == nullptr)
        return nullptr;
    const size_t length = std::strlen(line);
    const bool cut =
        size > 1 && length == static_cast<size_t>(size - 1) && line[length - 1] != '\n';
    if (cut) {
        int c = 0;
        do
            c = dos::fgetc(file);
        while (c != dos::END_OF_FILE && c != '\n');
    }
    return line;
}
