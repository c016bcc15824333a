// The "button" class: push buttons, default push buttons and group boxes.
//
//   event                        pressed  capture  result
//   button down inside           yes      taken
//   mouse moves out / back in    no/yes   kept
//   button up inside             no       freed    BN_CLICKED
//   button up outside            no       freed    nothing
//   Space down / Space up        yes/no            BN_CLICKED on the up
//   focus lost while pressed     no       freed    nothing
#include "user/controls/control_procs.h"

#include <win16/gdi.h>
#include <win16/styles.h>
#include <win16/user.h>

#include "gdi/style_painter.h"
#include "user/controls/control_state.h"
#include "user/controls/paint_helpers.h"

namespace controls {

namespace {

struct ButtonState {
    bool pressed = false;    // shown pushed in
    bool mouse_down = false; // the mouse holds it (with capture)
    bool space_down = false; // Space holds it
    bool focused = false;
    HFONT font = 0;
};

UINT kind_of(HWND hwnd) {
    return static_cast<UINT>(GetWindowLong(hwnd, GWL_STYLE) & 0x0F);
}

void set_pressed(HWND hwnd, ButtonState& s, bool pressed) {
    if (s.pressed != pressed) {
        s.pressed = pressed;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

void notify_clicked(HWND hwnd) {
    notify_parent(hwnd, BN_CLICKED);
}

bool inside_client(HWND hwnd, LPARAM lparam) {
    return point_in(client_rect(hwnd), point_from(lparam));
}

void paint_push_button(HWND hwnd, HDC dc, const ButtonState& s) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    char text[256];
    GetWindowText(hwnd, text, sizeof text);
    gdi::ButtonLook look = gdi::ButtonLook::Normal;
    if (s.pressed) {
        look = look | gdi::ButtonLook::Pressed;
    }
    if (kind_of(hwnd) == BS_DEFPUSHBUTTON) {
        look = look | gdi::ButtonLook::Default;
    }
    if (s.focused) {
        look = look | gdi::ButtonLook::Focused;
    }
    if (!IsWindowEnabled(hwnd)) {
        look = look | gdi::ButtonLook::Disabled;
    }
    gdi::draw_push_button(dc, rc, text, look);
}

// A frame with the text set into its top edge.
void paint_group_box(HWND hwnd, HDC dc) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    char text[256];
    const int length = GetWindowText(hwnd, text, sizeof text);
    const HBRUSH background = control_background(hwnd, dc);
    FillRect(dc, &rc, background);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    RECT frame = rc;
    frame.top = static_cast<int16_t>(rc.top + tm.tmHeight / 2);
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_WINDOWFRAME));
    if (length > 0) {
        RECT label{static_cast<int16_t>(rc.left + 8), rc.top, rc.right, rc.bottom};
        DrawText(dc, text, length, &label, DT_CALCRECT | DT_SINGLELINE);
        label.left = static_cast<int16_t>(label.left - 2);
        label.right = static_cast<int16_t>(label.right + 2);
        FillRect(dc, &label, background);
        label.left = static_cast<int16_t>(label.left + 2);
        SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        SetBkMode(dc, TRANSPARENT);
        DrawText(dc, text, length, &label, DT_SINGLELINE);
    }
}

LRESULT button_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_NCCREATE) {
        attach_state<ButtonState>(hwnd);
        return DefWindowProc(hwnd, msg, wparam, lparam);
    }
    ButtonState* s = state_of<ButtonState>(hwnd);
    if (s == nullptr) {
        return DefWindowProc(hwnd, msg, wparam, lparam);
    }
    const bool push = kind_of(hwnd) == BS_PUSHBUTTON || kind_of(hwnd) == BS_DEFPUSHBUTTON;
    switch (msg) {
    case WM_NCDESTROY:
        detach_state<ButtonState>(hwnd);
        return DefWindowProc(hwnd, msg, wparam, lparam);
    case WM_GETDLGCODE:
        if (!push) {
            return DLGC_STATIC;
        }
        return DLGC_BUTTON |
               (kind_of(hwnd) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_SETFONT:
        s->font = static_cast<HFONT>(wparam);
        if (LOWORD(lparam) != 0) {
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return s->font;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(hwnd, &ps);
        const HGDIOBJ old_font = SelectObject(dc, font_or_system(s->font));
        if (push) {
            paint_push_button(hwnd, dc, *s);
        } else {
            paint_group_box(hwnd, dc);
        }
        SelectObject(dc, old_font);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_SETTEXT:
    case WM_ENABLE: {
        const LRESULT result = DefWindowProc(hwnd, msg, wparam, lparam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return result;
    }
    case WM_SETFOCUS:
        s->focused = push;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        s->space_down = false;
        if (s->mouse_down) {
            s->mouse_down = false;
            ReleaseCapture();
        }
        set_pressed(hwnd, *s, false);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!push) {
            return 0;
        }
        if (GetFocus() != hwnd) {
            SetFocus(hwnd);
        }
        SetCapture(hwnd);
        s->mouse_down = true;
        set_pressed(hwnd, *s, true);
        return 0;
    case WM_MOUSEMOVE:
        if (s->mouse_down) {
            set_pressed(hwnd, *s, inside_client(hwnd, lparam));
        }
        return 0;
    case WM_LBUTTONUP:
        if (s->mouse_down) {
            s->mouse_down = false;
            const bool clicked = inside_client(hwnd, lparam);
            ReleaseCapture();
            set_pressed(hwnd, *s, s->space_down);
            if (clicked && !s->space_down) {
                notify_clicked(hwnd);
            }
        }
        return 0;
    case WM_KEYDOWN:
        if (push && wparam == VK_SPACE && !s->mouse_down) {
            s->space_down = true;
            set_pressed(hwnd, *s, true);
        }
        return 0;
    case WM_KEYUP:
        if (push && wparam == VK_SPACE && s->space_down) {
            s->space_down = false;
            set_pressed(hwnd, *s, false);
            notify_clicked(hwnd);
        }
        return 0;
    case WM_CHAR:
        // Space is handled as a key; other characters belong to the dialog.
        return 0;
    case BM_GETSTATE:
        return (s->pressed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        set_pressed(hwnd, *s, wparam != 0);
        return 0;
    case BM_CLICK:
        if (push && IsWindowEnabled(hwnd)) {
            notify_clicked(hwnd);
        }
        return 0;
    case BM_GETCHECK:
        return 0;
    case BM_SETCHECK:
        return 0;
    case BM_SETSTYLE: {
        const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>((style & ~0x0Fu) | (wparam & 0x0Fu)));
        if (LOWORD(lparam) != 0) {
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    default:
        return DefWindowProc(hwnd, msg, wparam, lparam);
    }
}

} // namespace

WNDPROC button_window_proc() {
    return button_proc;
}

} // namespace controls
