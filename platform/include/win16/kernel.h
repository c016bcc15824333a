// The KERNEL part of the 16-bit Windows interface: version, directories, modules, atoms,
// global memory, program start and profile (INI) files.
#pragma once

#include "win16/types.h"

// ---- Version and directories -------------------------------------------------------------
// Low word: Windows version (major in the low byte); high word: DOS version (major high).
DWORD GetVersion();
// Milliseconds since the system started; it wraps after about 49 days.
DWORD GetTickCount();
// Both copy "C:\WINDOWS" style paths without a trailing backslash; they return the length
// of the path, or the size the buffer would need (with the NUL) when it is too small.
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
UINT GetSystemDirectory(LPSTR buffer, UINT size);

// ---- Modules -----------------------------------------------------------------------------
// Copies the full DOS path of the module's program file (upper case), at most size - 1
// characters and a NUL; returns the number of characters copied, 0 for an unknown handle.
// An instance handle, a module handle or 0 (the current task) are accepted.
int GetModuleFileName(HINSTANCE instance, LPSTR buffer, int size);
// The handle of a module that runs at least once, by name ("INSTALL", "install.exe" or a
// path); 0 when none runs.
HMODULE GetModuleHandle(LPCSTR module_name);
// The number of running instances of the module of this instance or module handle.
int GetModuleUsage(HINSTANCE instance);

// ---- Tasks -------------------------------------------------------------------------------
// The number of running tasks.
UINT GetNumTasks();
// The task of the calling program, 0 outside any task.
HTASK GetCurrentTask();
// Whether the handle names a running task.
BOOL IsTask(HTASK task);
// Lets the other tasks that have something to do run first, then goes on.
void Yield();

// ---- Programs ----------------------------------------------------------------------------
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// Starts the program named by the command line's first word. Returns its instance handle
// (32 or more), or an error below 32: 0 out of resources, 2 file not found, 3 path not
// found, 11 invalid program file.
UINT WinExec(LPCSTR command_line, UINT show);

// ---- Atoms -------------------------------------------------------------------------------
// String atoms are 0xC000 and up, compared without regard to case and reference counted;
// "#123" and MAKEINTATOM(123) give the integer atom 123.
constexpr ATOM MAXINTATOM = 0xC000;
inline LPCSTR MAKEINTATOM(WORD value) {
    return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(value));
}
ATOM GlobalAddAtom(LPCSTR name);
ATOM GlobalFindAtom(LPCSTR name);
ATOM GlobalDeleteAtom(ATOM atom); // 0 on success, the atom when it cannot be deleted
UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size);

// ---- Global memory -----------------------------------------------------------------------
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_NOCOMPACT = 0x0010;
constexpr UINT GMEM_NODISCARD = 0x0020;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_MODIFY = 0x0080;
constexpr UINT GMEM_DISCARDABLE = 0x0100;
constexpr UINT GMEM_NOT_BANKED = 0x1000;
constexpr UINT GMEM_LOWER = GMEM_NOT_BANKED;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GMEM_NOTIFY = 0x4000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
// GlobalFlags: the lock count in the low byte, and these bits.
constexpr UINT GMEM_DISCARDED = 0x4000;
constexpr UINT GMEM_LOCKCOUNT = 0x00FF;

HGLOBAL GlobalAlloc(UINT flags, DWORD size);
HGLOBAL GlobalReAlloc(HGLOBAL memory, DWORD size, UINT flags);
HGLOBAL GlobalFree(HGLOBAL memory); // 0 on success, the handle when it cannot be freed
void* GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory); // FALSE once the lock count is back to 0
DWORD GlobalSize(HGLOBAL memory);
UINT GlobalFlags(HGLOBAL memory);

// ---- Strings -----------------------------------------------------------------------------
int lstrlen(LPCSTR text);
// Copies at most max_length - 1 characters and a NUL; returns the destination.
LPSTR lstrcpyn(LPSTR destination, LPCSTR source, int max_length);
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);

// ---- Profile files -----------------------------------------------------------------------
// A file name without a directory is looked for in the Windows directory. The string
// functions return the number of characters copied without the NUL; a value that does not
// fit is cut to size - 1. A null key copies the section's key names, each ended by a NUL,
// with one more NUL after the last.
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer,
                            int size, LPCSTR file_name);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int default_value, LPCSTR file_name);
// A null value deletes the key, a null key the whole section. Non-zero on success.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file_name);
// The same on WIN.INI.
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, int size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, int default_value);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
