// One line of a list file that both programs read by pairs of lines (the CD's INSTALL.INF).
#pragma once

#include "win16/dos.h"

// Reads the next line into line, as the stream's line reader does, with its line end and at
// most size - 1 characters. A longer line is cut there and the rest of it, up to and with its
// line end, is skipped, so that it cannot stand in for the line after it. Answers line, or null
// at the end of the file.
char* ReadListLine(char* line, int size, dos::FILE* file);
