// The "static" class: text labels, frames and filled rectangles.
#include <win16/gdi.h>
#include <win16/styles.h>
#include <win16/user.h>

#include "user/controls/control_procs.h"
#include "user/controls/control_state.h"
#include "user/controls/paint_helpers.h"

namespace controls {

namespace {

// Both handles are only remembered: nothing here destroys them when they are replaced or when the
// window goes away.
struct StaticState {
    HFONT font = 0;
    HICON icon = 0; // SS_ICON: the icon its text names, or the one STM_SETICON gave
};

// The colour of each frame or rectangle kind, as the system colours name them.
int shape_color(UINT kind) {
    // The default serves SS_WHITERECT and SS_WHITEFRAME, the two remaining kinds that WM_PAINT
    // sends here.
    switch (kind) {
    case SS_BLACKRECT:
    case SS_BLACKFRAME:
        return COLOR_WINDOWFRAME;
    case SS_GRAYRECT:
    case SS_GRAYFRAME:
        return COLOR_BACKGROUND;
    default:
        return COLOR_WINDOW;
    }
}

void paint_text(HWND hwnd, HDC dc, DWORD style) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The fill comes before the text is looked at, so a label whose text became empty still wipes
    // the old words.
    FillRect(dc, &rc, control_background(hwnd, dc));
    char text[1024];
    const int length = GetWindowText(hwnd, text, sizeof text);
    if (length <= 0) {
        return;
    }
    // The low four bits are one number, not flags, so kinds are compared whole; SS_NOPREFIX lies
    // outside them and combines with each kind.
    const UINT kind = style & 0x0F;
    UINT format = DT_EXPANDTABS;
    switch (kind) {
    case SS_CENTER:
        format |= DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        format |= DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
        format |= DT_LEFT | DT_SINGLELINE;
        break;
    default:
        format |= DT_LEFT | DT_WORDBREAK;
        break;
    }
    if ((style & SS_NOPREFIX) != 0) {
        format |= DT_NOPREFIX;
    }
    SetBkMode(dc, TRANSPARENT);
    // Set after control_background has had the DC, so grey wins over a text colour chosen there.
    if (!IsWindowEnabled(hwnd)) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    DrawText(dc, text, length, &rc, format);
}

LRESULT static_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_NCCREATE) {
        attach_state<StaticState>(hwnd);
        return DefWindowProc(hwnd, msg, wparam, lparam);
    }
    // Messages that come before WM_NCCREATE or after WM_NCDESTROY find no state and get the
    // default handling.
    StaticState* s = state_of<StaticState>(hwnd);
    if (s == nullptr) {
        return DefWindowProc(hwnd, msg, wparam, lparam);
    }
    const auto style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    const UINT kind = style & 0x0F;
    switch (msg) {
    case WM_NCDESTROY:
        detach_state<StaticState>(hwnd);
        return DefWindowProc(hwnd, msg, wparam, lparam);
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
        // The window text names the icon only at creation; a later WM_SETTEXT changes the text but
        // not the icon. With no name the icon stays 0 and only the background is painted until
        // STM_SETICON supplies one.
        if (kind == SS_ICON && cs != nullptr && cs->lpszName != nullptr &&
            cs->lpszName[0] != '\0') {
            s->icon = LoadIcon(cs->hInstance, cs->lpszName);
        }
        return 0;
    }
    case STM_SETICON: {
        // The replaced handle goes back to the sender, as the control keeps no other record of it.
        const HICON old = s->icon;
        s->icon = static_cast<HICON>(wparam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case STM_GETICON:
        return s->icon;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        // Clicks on a label go to the window beneath it, as with an empty stretch of dialog.
        return HTTRANSPARENT;
    case WM_SETFONT:
        s->font = static_cast<HFONT>(wparam);
        if (LOWORD(lparam) != 0) {
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return s->font;
    case WM_ERASEBKGND:
        // Erasing is left to WM_PAINT, which fills the background for text and icons. A frame kind
        // paints only its border, so whatever lies inside it stays.
        return 1;
    case WM_SETTEXT:
    case WM_ENABLE: {
        // DefWindowProc has to see WM_SETTEXT because it stores the text that paint_text reads
        // back with GetWindowText.
        const LRESULT result = DefWindowProc(hwnd, msg, wparam, lparam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return result;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        // This relies on the order of the SS_ values: the three rectangles, 4 to 6, come directly
        // before the three frames, 7 to 9. Kind 5 is therefore filled and kind 8 outlined.
        if (kind >= SS_BLACKRECT && kind <= SS_WHITEFRAME) {
            const HBRUSH brush = GetSysColorBrush(shape_color(kind));
            if (kind <= SS_WHITERECT) {
                FillRect(dc, &rc, brush);
            } else {
                FrameRect(dc, &rc, brush);
            }
        } else if (kind == SS_ICON) {
            FillRect(dc, &rc, control_background(hwnd, dc));
            if (s->icon != 0) {
                DrawIcon(dc, 0, 0, s->icon);
            }
        } else {
            // The previous font is selected again before EndPaint, so the control's font is not
            // left in the DC.
            const HGDIOBJ old_font = SelectObject(dc, font_or_system(s->font));
            paint_text(hwnd, dc, style);
            SelectObject(dc, old_font);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        return DefWindowProc(hwnd, msg, wparam, lparam);
    }
}

} // namespace

WNDPROC static_window_proc() {
    return static_proc;
}

} // namespace controls
