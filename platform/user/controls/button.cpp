// The "button" class: push buttons, default push buttons, check boxes, radio buttons and
// group boxes. Push buttons, check boxes and radio buttons are pressed alike:
//
//   event                        pressed  capture  result
//   button down inside           yes      taken
//   mouse moves out / back in    no/yes   kept
//   button up inside             no       freed    clicked
//   button up outside            no       freed    nothing
//   Space down / Space up        yes/no            clicked on the up
//   focus lost while pressed     no       freed    nothing
//   BM_CLICK (enabled)                             clicked
//
// Clicked: an automatic check box steps its check (a three-state one through the grey state),
// an automatic radio button checks itself and unchecks the automatic radio buttons of its
// group; then the parent gets BN_CLICKED.
#include <algorithm>

#include <win16/gdi.h>
#include <win16/styles.h>
#include <win16/user.h>

#include "gdi/rect.h"
#include "gdi/style_painter.h"
#include "user/controls/check_marks.h"
#include "user/controls/control_procs.h"
#include "user/controls/control_state.h"
#include "user/controls/list_items.h"
#include "user/controls/paint_helpers.h"

namespace controls {

namespace {

enum class Kind { Push, Check, Radio, Group };

struct ButtonState {
    bool pressed = false;    // shown pushed in
    bool mouse_down = false; // the mouse holds it (with capture)
    bool space_down = false; // Space holds it
    bool focused = false;
    UINT check = BST_UNCHECKED;
    HFONT font = 0;
};

UINT style_kind(HWND hwnd) {
    return static_cast<UINT>(GetWindowLong(hwnd, GWL_STYLE) & 0x0F);
}

Kind kind_of(HWND hwnd) {
    switch (style_kind(hwnd)) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        return Kind::Check;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return Kind::Radio;
    case BS_GROUPBOX:
        return Kind::Group;
    default:
        return Kind::Push;
    }
}

void set_pressed(HWND hwnd, ButtonState& s, bool pressed) {
    if (s.pressed != pressed) {
        s.pressed = pressed;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

void set_check(HWND hwnd, ButtonState& s, UINT check) {
    if (s.check != check) {
        s.check = check;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

// The other automatic radio buttons of hwnd's group (the siblings between the WS_GROUP
// controls around it) lose their check.
void uncheck_group(HWND hwnd) {
    const HWND parent = GetParent(hwnd);
    HWND start = hwnd;
    for (HWND h = hwnd; h != 0; h = GetWindow(h, GW_HWNDPREV)) {
        start = h;
        if ((static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & WS_GROUP) != 0) {
            break;
        }
    }
    for (HWND h = start; h != 0; h = GetWindow(h, GW_HWNDNEXT)) {
        if (h != start && (static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & WS_GROUP) != 0) {
            break;
        }
        char cls[16] = {};
        GetClassName(h, cls, sizeof cls);
        if (h != hwnd && GetParent(h) == parent && compare_no_case(cls, "button") == 0 &&
            style_kind(h) == BS_AUTORADIOBUTTON) {
            SendMessage(h, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
}

// The notification comes last, since the parent may destroy the button.
void click(HWND hwnd, ButtonState& s) {
    switch (style_kind(hwnd)) {
    case BS_AUTOCHECKBOX:
        set_check(hwnd, s, s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        set_check(hwnd, s, (s.check + 1) % 3);
        break;
    case BS_AUTORADIOBUTTON:
        set_check(hwnd, s, BST_CHECKED);
        uncheck_group(hwnd);
        break;
    default:
        break;
    }
    notify_parent(hwnd, BN_CLICKED);
}

bool inside_client(HWND hwnd, LPARAM lparam) {
    return gdi::contains(client_rect(hwnd), point_from(lparam));
}

void paint_push_button(HWND hwnd, HDC dc, const ButtonState& s) {
    const RECT rc = client_rect(hwnd);
    char text[256];
    GetWindowText(hwnd, text, sizeof text);
    gdi::ButtonLook look = gdi::ButtonLook::Normal;
    if (s.pressed) {
        look = look | gdi::ButtonLook::Pressed;
    }
    if (style_kind(hwnd) == BS_DEFPUSHBUTTON) {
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

// The mark at the left (at the right with BS_LEFTTEXT), the text beside it, vertically centred.
void paint_check_or_radio(HWND hwnd, HDC dc, const ButtonState& s, Kind kind) {
    const RECT rc = client_rect(hwnd);
    FillRect(dc, &rc, control_colors(hwnd, dc, CTLCOLOR_BTN));
    const bool left_text = (static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & BS_LEFTTEXT) != 0;
    const bool disabled = !IsWindowEnabled(hwnd);
    const int top = rc.top + (rc.bottom - rc.top - check_mark_size) / 2;
    const int left = left_text ? rc.right - check_mark_size : rc.left;
    const RECT box{static_cast<int16_t>(left), static_cast<int16_t>(top),
                   static_cast<int16_t>(left + check_mark_size),
                   static_cast<int16_t>(top + check_mark_size)};
    if (kind == Kind::Check) {
        draw_check_box(dc, box, s.check, s.pressed, disabled);
    } else {
        draw_radio_mark(dc, box, s.check == BST_CHECKED, s.pressed, disabled);
    }
    char text[256];
    const int length = GetWindowText(hwnd, text, sizeof text);
    RECT label = rc;
    if (left_text) {
        label.right = static_cast<int16_t>(box.left - 4);
    } else {
        label.left = static_cast<int16_t>(box.right + 4);
    }
    RECT measured = label;
    DrawText(dc, text, length, &measured, DT_CALCRECT | DT_SINGLELINE);
    const int height = measured.bottom - measured.top;
    label.top = static_cast<int16_t>(rc.top + (rc.bottom - rc.top - height) / 2);
    label.bottom = static_cast<int16_t>(label.top + height);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    DrawText(dc, text, length, &label, DT_SINGLELINE | (left_text ? DT_RIGHT : DT_LEFT));
    if (s.focused && length > 0) {
        RECT focus{static_cast<int16_t>(left_text
                                            ? label.right - (measured.right - measured.left) - 1
                                            : label.left - 1),
                   static_cast<int16_t>(label.top - 1), 0, static_cast<int16_t>(label.bottom + 1)};
        focus.right = static_cast<int16_t>(focus.left + (measured.right - measured.left) + 2);
        gdi::draw_focus_rect(dc, focus);
    }
}

// A frame with the text set into its top edge. The inside is left alone: the controls it
// frames lie under it and have drawn there already.
void paint_group_box(HWND hwnd, HDC dc) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    char text[256];
    const int length = GetWindowText(hwnd, text, sizeof text);
    const HBRUSH background = control_background(hwnd, dc);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    // The band of the text is cleared, so that a shorter new text leaves nothing behind.
    RECT band = rc;
    band.bottom = static_cast<int16_t>(std::min<int>(rc.bottom, rc.top + tm.tmHeight));
    FillRect(dc, &band, background);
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
    const Kind kind = kind_of(hwnd);
    const bool pressable = kind != Kind::Group;
    switch (msg) {
    case WM_NCDESTROY:
        detach_state<ButtonState>(hwnd);
        return DefWindowProc(hwnd, msg, wparam, lparam);
    case WM_NCHITTEST:
        // A group box lies over the controls it frames: the mouse goes through it to them.
        return kind == Kind::Group ? HTTRANSPARENT : DefWindowProc(hwnd, msg, wparam, lparam);
    case WM_GETDLGCODE:
        switch (kind) {
        case Kind::Group:
            return DLGC_STATIC;
        case Kind::Check:
        case Kind::Radio:
            // Without DLGC_RADIOBUTTON the arrows of a group move the focus only; a radio
            // button is checked by a click, Space or its mnemonic.
            return DLGC_BUTTON;
        case Kind::Push:
            return DLGC_BUTTON | (style_kind(hwnd) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON
                                                                       : DLGC_UNDEFPUSHBUTTON);
        }
        return 0;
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
        switch (kind) {
        case Kind::Push:
            paint_push_button(hwnd, dc, *s);
            break;
        case Kind::Check:
        case Kind::Radio:
            paint_check_or_radio(hwnd, dc, *s, kind);
            break;
        case Kind::Group:
            paint_group_box(hwnd, dc);
            break;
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
        s->focused = pressable;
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
        if (!pressable) {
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
            const bool clicked = inside_client(hwnd, lparam) && !s->space_down;
            ReleaseCapture();
            set_pressed(hwnd, *s, s->space_down);
            if (clicked) {
                click(hwnd, *s);
            }
        }
        return 0;
    case WM_KEYDOWN:
        if (pressable && wparam == VK_SPACE && !s->mouse_down) {
            s->space_down = true;
            set_pressed(hwnd, *s, true);
        }
        return 0;
    case WM_KEYUP:
        if (pressable && wparam == VK_SPACE && s->space_down) {
            s->space_down = false;
            set_pressed(hwnd, *s, false);
            click(hwnd, *s);
        }
        return 0;
    case WM_CHAR:
        // Space is handled as a key; other characters belong to the dialog.
        return 0;
    case BM_CLICK:
        if (pressable && IsWindowEnabled(hwnd)) {
            click(hwnd, *s);
        }
        return 0;
    case BM_GETSTATE:
        return s->check | (s->pressed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        set_pressed(hwnd, *s, wparam != 0);
        return 0;
    case BM_GETCHECK:
        return kind == Kind::Check || kind == Kind::Radio ? s->check : 0;
    case BM_SETCHECK:
        if (kind == Kind::Check || kind == Kind::Radio) {
            const bool three = style_kind(hwnd) == BS_3STATE || style_kind(hwnd) == BS_AUTO3STATE;
            set_check(hwnd, *s, wparam > (three ? 2u : 1u) ? BST_CHECKED : wparam);
        }
        return 0;
    case BM_SETSTYLE: {
        const auto style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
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
