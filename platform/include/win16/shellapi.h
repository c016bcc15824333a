// The shell library's calls that programs use, with the Windows names and Win16 signatures.
#pragma once

#include "win16/types.h"

// The index-th icon of a program file (0 the first; (UINT)-1 asks how many it has), as a new
// icon the caller destroys; 0 when it has no such icon, 1 when the file is no program.
HICON ExtractIcon(HINSTANCE instance, LPCSTR file, UINT index);
