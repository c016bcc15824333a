// Resource and command numbers that the document viewers' scripts (write.rc, notepad.rc)
// share with their code.
#pragma once

#define IDM_EXIT 100

#define IDS_PROGRAM 1
#define IDS_UNTITLED 2
#define IDS_CANNOT_OPEN 3
#define IDS_TOO_LARGE 4
