// Resources compiled into a program: string tables, and any resource found by type and name.
#pragma once

#include "win16/types.h"

// Resource types, for FindResource.
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)

// Copies string id into the buffer, at most size - 1 characters and a NUL; returns the number
// of characters copied, 0 when the string does not exist (the buffer then holds "").
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);

// Names and types are numbers (MAKEINTRESOURCE, or a text "#123") or texts, compared without
// regard to case. 0 when the module has no such resource.
HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type);
// The size of the resource's data in bytes; 0 for an unknown handle.
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);
// A moveable global memory block holding a copy of the data, 0 on failure. Lock it with
// LockResource (or GlobalLock) and release it with FreeResource.
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
void* LockResource(HGLOBAL memory);
// FALSE (0) once the block is freed, non-zero when it cannot be.
BOOL FreeResource(HGLOBAL memory);
