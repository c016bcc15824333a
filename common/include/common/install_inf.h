// The CD's INSTALL.INF, the list of the Program Manager group's items that both programs read:
// pairs of lines, an item's path relative to the CD root and then its title.
#pragma once

#include "win16/dos.h"

// Reads the next item into path and title, buffers of size bytes each (the reading program's
// line size), each line less its last character, normally its line end. A line longer than its
// buffer is cut there and its rest skipped, so that paths and titles stay paired. Answers false
// at the end of the list: the end of the file, a path line of two characters or fewer with its
// line end, or a path line with no title line after it, which names no item.
bool ReadInstallInfItem(dos::FILE* file, char* path, char* title, int size);
