// The basic types of the 16-bit Windows interface as this platform provides it.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint16_t;
using BOOL = int;
using LONG = int32_t;
using ULONG = uint32_t;

// Handles are 16-bit, as on the original platform, so that they fit in a WPARAM or in one
// word of an LPARAM (the DDE messages put them there).
using HANDLE = uint16_t;
using HWND = uint16_t;
using HINSTANCE = uint16_t;
using HMODULE = uint16_t;
using HTASK = uint16_t;
using HGLOBAL = uint16_t;
using HLOCAL = uint16_t;
using HRSRC = uint16_t;
using HDC = uint16_t;
using HGDIOBJ = uint16_t;
using HBRUSH = uint16_t;
using HPEN = uint16_t;
using HFONT = uint16_t;
using HBITMAP = uint16_t;
using HPALETTE = uint16_t;
using HRGN = uint16_t;
using HICON = uint16_t;
using HCURSOR = uint16_t;
using HMENU = uint16_t;
using HACCEL = uint16_t;
using ATOM = uint16_t;

// WPARAM is a 16-bit word; LPARAM is wide enough for a pointer, with the Win16 words in its
// low 32 bits.
using WPARAM = uint16_t;
using LPARAM = int64_t;
using LRESULT = int64_t;

using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using COLORREF = DWORD;

#ifndef NULL
#define NULL 0
#endif
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

constexpr WORD LOWORD(int64_t value) {
    return static_cast<WORD>(static_cast<uint64_t>(value) & 0xFFFFu);
}
constexpr WORD HIWORD(int64_t value) {
    return static_cast<WORD>((static_cast<uint64_t>(value) >> 16) & 0xFFFFu);
}
constexpr BYTE LOBYTE(WORD value) {
    return static_cast<BYTE>(value & 0xFFu);
}
constexpr BYTE HIBYTE(WORD value) {
    return static_cast<BYTE>(value >> 8);
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
    return static_cast<LPARAM>(static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16));
}
constexpr LONG MAKELONG(WORD low, WORD high) {
    return static_cast<LONG>(static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16));
}
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

// Coordinates are 16-bit signed, as in Win16.
struct POINT {
    int16_t x;
    int16_t y;
};
struct RECT {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};
using LPRECT = RECT*;
struct SIZE {
    int16_t cx;
    int16_t cy;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
// A generic procedure pointer, as MakeProcInstance takes and gives it.
using FARPROC = void (*)();

// The entry of a program: instance, previous instance, command line, show state.
using WINMAIN = int (*)(HINSTANCE, HINSTANCE, LPSTR, int);

// A resource named by number, as MAKEINTRESOURCE makes it.
inline LPCSTR MAKEINTRESOURCE(WORD id) {
    return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id));
}
inline bool IS_INTRESOURCE(LPCSTR name) {
    return reinterpret_cast<uintptr_t>(name) <= 0xFFFFu;
}
