// The small calls around the window system: rectangles, system metrics, scroll bar
// settings, character helpers, wsprintf and procedure instances.
#include "gdi/gdi.h"
#include "gdi/rect.h"
#include "gdi/style_painter.h"
#include "kernel/ansi_text.h"
#include "user/window_manager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

using namespace user;

namespace {

// Keeps the low 16 bits, the width of a Win16 coordinate, so large values wrap: 40000 becomes
// -25536.
int16_t s16(int v) {
    return static_cast<int16_t>(v);
}

// Lowercases one character of the Windows ANSI set. It works on the unsigned value because char
// may be signed, and 0xC4 would then be negative and miss its range.
char ansi_lower_char(char c) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z')
        return static_cast<char>(u + 32);
    // Accented capitals lie 32 below their small letters, so 0xC4 becomes 0xE4. 0xD7 is the
    // multiplication sign in the middle of that range and has no case.
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7)
        return static_cast<char>(u + 32);
    // These capitals lie only 16 below their small letters, 0x8A going to 0x9A, while 0x9F has its
    // partner far off at 0xFF.
    if (u == 0x8A || u == 0x8C || u == 0x8E)
        return static_cast<char>(u + 16);
    if (u == 0x9F)
        return static_cast<char>(0xFF);
    return c;
}

// Finds the state of a frame scroll bar inside its window. Null stands for an unknown window as
// well as for any bar but SB_VERT and SB_HORZ.
ScrollBarState* bar_of(HWND hwnd, int bar) {
    Window* w = find_window(hwnd);
    if (!w)
        return nullptr;
    if (bar == SB_VERT)
        return &w->vscroll;
    if (bar == SB_HORZ)
        return &w->hscroll;
    return nullptr;
}

void bar_changed(HWND hwnd, BOOL redraw) {
    if (Window* w = find_window(hwnd); w && redraw)
        w->frame_dirty = true;
}

} // namespace

void SetRect(RECT* rect, int left, int top, int right, int bottom) {
    if (rect)
        *rect = RECT{s16(left), s16(top), s16(right), s16(bottom)};
}

void SetRectEmpty(RECT* rect) {
    if (rect)
        *rect = RECT{0, 0, 0, 0};
}

void CopyRect(RECT* dest, const RECT* source) {
    if (dest && source)
        *dest = *source;
}

// Each side moves by its own amount, so the width grows by twice dx: 10 to 20 with dx = 3 becomes
// 7 to 23. A negative dx shrinks, and one beyond half the width leaves right below left, as -6
// would give 16 to 14.
void InflateRect(RECT* rect, int dx, int dy) {
    if (rect)
        *rect = RECT{s16(rect->left - dx), s16(rect->top - dy), s16(rect->right + dx),
                     s16(rect->bottom + dy)};
}

void OffsetRect(RECT* rect, int dx, int dy) {
    if (rect)
        *rect = RECT{s16(rect->left + dx), s16(rect->top + dy), s16(rect->right + dx),
                     s16(rect->bottom + dy)};
}

// A null rectangle counts as empty.
BOOL IsRectEmpty(const RECT* rect) {
    return !rect || gdi::is_empty(*rect);
}

BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b)
        return FALSE;
    *dest = gdi::intersect(*a, *b);
    // dest is written even when the result is empty; the answer only tells whether anything is
    // left.
    return gdi::is_empty(*dest) ? FALSE : TRUE;
}

BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b)
        return FALSE;
    *dest = gdi::unite(*a, *b);
    return gdi::is_empty(*dest) ? FALSE : TRUE;
}

BOOL PtInRect(const RECT* rect, POINT point) {
    return rect && gdi::contains(*rect, point);
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

int GetSystemMetrics(int index) {
    // Without a GDI installed, a 640 by 480 screen is reported, so this can be called before or
    // outside a session.
    int width = gdi::has_gdi() ? gdi::gdi().screen().width() : 640;
    int height = gdi::has_gdi() ? gdi::gdi().screen().height() : 480;
    switch (index) {
    case SM_CXSCREEN:
        return width;
    case SM_CYSCREEN:
        return height;
    // One number serves for the thickness of both bars, their arrows and the thumb.
    case SM_CXVSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return gdi::scroll_bar_width;
    case SM_CYCAPTION:
        return gdi::caption_height;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return gdi::frame_thin;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return gdi::frame_dialog;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return gdi::frame_sizing;
    case SM_CXICON:
    case SM_CYICON:
        return gdi::icon_size;
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return gdi::cursor_size;
    case SM_CYMENU:
        return 18;
    case SM_CXFULLSCREEN:
        return width;
    case SM_CYFULLSCREEN:
        // The room left for a maximized window's client area once its caption is taken off the
        // screen's height.
        return height - gdi::caption_height;
    case SM_MOUSEPRESENT:
        return 1;
    case SM_CXMIN:
        return 100;
    case SM_CYMIN:
        // The caption with a sizing border above and below it. The smallest tracking height
        // further down is the same sum and should change along with it.
        return gdi::caption_height + 2 * gdi::frame_sizing;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXMINTRACK:
        return 100;
    case SM_CYMINTRACK:
        return gdi::caption_height + 2 * gdi::frame_sizing;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    default:
        return 0;
    }
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    if (bar == SB_CTL)
        return static_cast<int>(
            SendMessage(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), MAKELPARAM(redraw, 0)));
    ScrollBarState* sb = bar_of(hwnd, bar);
    if (!sb)
        return 0;
    int old = sb->pos;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. In a range of 0 to 100 a request for 130 gives 100.
    sb->pos = std::clamp(pos, sb->min, std::max(sb->min, sb->max));
    bar_changed(hwnd, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    if (bar == SB_CTL)
        return static_cast<int>(SendMessage(hwnd, SBM_GETPOS, 0, 0));
    ScrollBarState* sb = bar_of(hwnd, bar);
    return sb ? sb->pos : 0;
}

void SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
    if (bar == SB_CTL) {
        // A control gets both ends in one LPARAM, so each is cut to 16 bits; for a frame bar they
        // are stored as full ints.
        SendMessage(hwnd, SBM_SETRANGE, static_cast<WPARAM>(redraw),
                    MAKELPARAM(static_cast<WORD>(min), static_cast<WORD>(max)));
        return;
    }
    ScrollBarState* sb = bar_of(hwnd, bar);
    if (!sb)
        return;
    sb->min = min;
    sb->max = max;
    // A position outside the new range moves to its nearer end: at 5, a change to 20 to 40 makes
    // it 20.
    sb->pos = std::clamp(sb->pos, min, std::max(min, max));
    bar_changed(hwnd, redraw);
}

void GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
    int lo = 0, hi = 0;
    if (bar == SB_CTL) {
        LRESULT r = SendMessage(hwnd, SBM_GETRANGE, 0, 0);
        // Reads the word as signed, so that 0xFFFF comes back as -1 and not as 65535.
        lo = static_cast<int16_t>(LOWORD(r));
        hi = static_cast<int16_t>(HIWORD(r));
    } else if (ScrollBarState* sb = bar_of(hwnd, bar)) {
        lo = sb->min;
        hi = sb->max;
    }
    if (min)
        *min = lo;
    if (max)
        *max = hi;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    if (bar == SB_CTL) {
        ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return;
    }
    Window* w = find_window(hwnd);
    if (!w)
        return;
    bool changed = false;
    if (bar == SB_VERT || bar == SB_BOTH) {
        // show is reduced to a plain true or false before the comparison, as a BOOL may hold any
        // nonzero value.
        changed |= w->vscroll.shown != (show != FALSE);
        w->vscroll.shown = show != FALSE;
    }
    if (bar == SB_HORZ || bar == SB_BOTH) {
        changed |= w->hscroll.shown != (show != FALSE);
        w->hscroll.shown = show != FALSE;
    }
    // When nothing changed, no repaint and no WM_SIZE follow, which also stops a WM_SIZE handler
    // that repeats the call from recursing.
    if (!changed)
        return;
    w->frame_dirty = true;
    invalidate_window(*w, nullptr, true, true);
    RECT c;
    GetClientRect(hwnd, &c);
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
}

// Windows' own format: %ld and %lu take a LONG, which here is an int.
int wsprintf(LPSTR buffer, LPCSTR format, ...) {
    if (!buffer || !format)
        return 0;
    // The format is rewritten for vsnprintf: flags, width and precision are copied and the size
    // letter is left out, so "%-5ld" becomes "%-5d". For "%%" the second sign is taken as the
    // conversion letter, and the pair passes through whole.
    std::string translated;
    for (const char* p = format; *p; ++p) {
        translated += *p;
        if (*p != '%')
            continue;
        ++p;
        while (*p && std::string_view("-+ #0123456789.").find(*p) != std::string_view::npos)
            translated += *p++;
        // Dropping h loses nothing, since a short passed through an ellipsis is already promoted
        // to int.
        if (*p == 'l' || *p == 'h')
            ++p;
        // The format ended inside a conversion. Leaving here keeps the loop's own step from
        // running past the terminator.
        if (!*p)
            break;
        translated += *p;
    }
    va_list args;
    va_start(args, format);
    // At most 1024 characters plus the terminator are written.
    int n = std::vsnprintf(buffer, 1025, translated.c_str(), args);
    va_end(args);
    // vsnprintf answers the length the whole text would have had, or a negative number on an
    // error: 3000 is reported as 1024 and -1 as 0.
    return std::clamp(n, 0, 1024);
}

LPSTR AnsiUpper(LPSTR text) {
    if (text)
        for (char* p = text; *p; ++p)
            *p = kernel::ansi_upper(*p);
    return text;
}

LPSTR AnsiLower(LPSTR text) {
    if (text)
        for (char* p = text; *p; ++p)
            *p = ansi_lower_char(*p);
    return text;
}

LPSTR AnsiNext(LPCSTR text) {
    if (!text)
        return nullptr;
    // Characters are one byte each in this set, so a step is one byte. At the terminator the
    // pointer stays where it is.
    return const_cast<LPSTR>(*text ? text + 1 : text);
}

LPSTR AnsiPrev(LPCSTR start, LPCSTR text) {
    if (!text)
        return nullptr;
    // Never goes back past start: at or before it, start itself is the answer.
    return const_cast<LPSTR>(text > start ? text - 1 : start);
}

BOOL IsCharUpper(char c) {
    // A character is upper case exactly when lowercasing changes it: 'A' becomes 'a', while '5'
    // and 'a' stay as they are.
    return ansi_lower_char(c) != c ? TRUE : FALSE;
}

BOOL IsCharLower(char c) {
    return kernel::ansi_upper(c) != c ? TRUE : FALSE;
}

BOOL IsCharAlpha(char c) {
    auto u = static_cast<unsigned char>(c);
    // These three letters have no partner in the other case within the set, so the two case tests
    // would miss them.
    return IsCharUpper(c) || IsCharLower(c) || u == 0xDF || u == 0xAA || u == 0xBA ? TRUE : FALSE;
}

BOOL IsCharAlphaNumeric(char c) {
    return IsCharAlpha(c) || (c >= '0' && c <= '9') ? TRUE : FALSE;
}

// On 16-bit Windows this built a thunk that bound the procedure to its instance's data segment.
// Here the procedure itself is the answer and the instance is ignored, so FreeProcInstance has
// nothing to release.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) {
    return proc;
}

void FreeProcInstance(FARPROC) {}
