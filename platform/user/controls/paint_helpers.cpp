// Drawing and notification helpers shared by the control classes.
#include "user/controls/paint_helpers.h"

namespace controls {

// Supplies controls with a fallback font, their colours and one common form for asking and
// notifying the parent.
HFONT font_or_system(HFONT font) {
    return font != 0 ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

HBRUSH control_colors(HWND hwnd, HDC dc, UINT kind) {
    // Set before asking, so the parent's WM_CTLCOLOR handler can replace them in the same dc.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    const HWND parent = GetParent(hwnd);
    if (parent != 0) {
        const LRESULT brush = SendMessage(parent, WM_CTLCOLOR, static_cast<WPARAM>(dc),
                                          MAKELPARAM(hwnd, static_cast<WORD>(kind)));
        if (brush != 0) {
            return static_cast<HBRUSH>(brush);
        }
    }
    return GetSysColorBrush(COLOR_WINDOW);
}

void notify_parent(HWND hwnd, UINT code) {
    const HWND parent = GetParent(hwnd);
    if (parent != 0) {
        // SendMessage returns only after the parent has handled the code, by which time the
        // control may be gone.
        SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
                    MAKELPARAM(hwnd, static_cast<WORD>(code)));
    }
}

RECT client_rect(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    return rc;
}

POINT point_from(LPARAM lparam) {
    // Signed, because a captured mouse can report points left of or above the client area: 0xFFFB
    // is -5.
    return POINT{static_cast<int16_t>(LOWORD(lparam)), static_cast<int16_t>(HIWORD(lparam))};
}

} // namespace controls
