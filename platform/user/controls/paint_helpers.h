// Small drawing helpers that several control classes share.
#pragma once

#include <win16/user.h>

namespace controls {

// The font a control draws with: the one WM_SETFONT gave it, else the system font.
HFONT font_or_system(HFONT font);

// Asks the parent for the control's colours (WM_CTLCOLOR of that kind) and sets them in dc;
// without an answer the window colours apply. Returns the background brush.
HBRUSH control_colors(HWND hwnd, HDC dc, UINT kind);
inline HBRUSH control_background(HWND hwnd, HDC dc) {
    return control_colors(hwnd, dc, CTLCOLOR_STATIC);
}

// Sends a WM_COMMAND notification to the parent, in the Win16 form.
void notify_parent(HWND hwnd, UINT code);

// Client rectangle and mouse-position shorthands.
RECT client_rect(HWND hwnd);
POINT point_from(LPARAM lparam);

} // namespace controls
