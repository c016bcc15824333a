// Program Manager command strings, built so that no argument can change or add a command.
#pragma once

#include <cstddef>

// Writes "[OPCODE(ARG,ARG,...)]" into out. An argument is written as it stands unless it holds
// a character with a meaning in the command language (a quote, comma, parenthesis or square
// bracket); then it goes in double quotes with its own quotes and parentheses doubled, which
// Program Manager reads back as the argument exactly. Arguments listed in
// quoted_mask (bit i for argument i) are always quoted. Returns 0, or -1 when the command would
// not fit in size bytes (out then holds an empty text).
int FormatDdeCommand(char* out, size_t size, const char* opcode, const char* const* arguments,
                     int count, unsigned quoted_mask = 0);
