// The window procedure shared by the controls that keep their state in an object and paint
// themselves whole: the state lives from WM_NCCREATE to WM_NCDESTROY, the background is never
// erased apart from the paint, and enabling or disabling repaints. Every other message goes to
// the class's own handler with the state.
#pragma once

#include <win16/user.h>

#include "user/controls/control_state.h"

namespace controls {

template <class State>
using PaintFn = void (*)(State&, HDC);

template <class State>
using HandlerFn = LRESULT (*)(State&, HWND, UINT, WPARAM, LPARAM);

template <class State, PaintFn<State> Paint, HandlerFn<State> Handle>
LRESULT stateful_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_NCCREATE) {
        attach_state<State>(hwnd).hwnd = hwnd;
        return DefWindowProc(hwnd, msg, wparam, lparam);
    }
    State* sp = state_of<State>(hwnd);
    if (sp == nullptr) {
        return DefWindowProc(hwnd, msg, wparam, lparam);
    }
    switch (msg) {
    case WM_NCDESTROY:
        detach_state<State>(hwnd);
        return DefWindowProc(hwnd, msg, wparam, lparam);
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(hwnd, &ps);
        Paint(*sp, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    default:
        return Handle(*sp, hwnd, msg, wparam, lparam);
    }
}

} // namespace controls
