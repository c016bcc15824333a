// Drawing check boxes and radio buttons pixel by pixel, so that the circle is the same at
// every size the dialog font gives.
#include "user/controls/check_marks.h"

namespace controls {

namespace {

COLORREF mark_color(bool disabled) {
    return GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
}

COLORREF inside_color(bool pressed) {
    return GetSysColor(pressed ? COLOR_BTNFACE : COLOR_WINDOW);
}

} // namespace

void draw_check_box(HDC dc, const RECT& box, UINT check, bool pressed, bool disabled) {
    const COLORREF ink = mark_color(disabled);
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            const bool edge =
                x == box.left || y == box.top || x == box.right - 1 || y == box.bottom - 1;
            SetPixel(dc, x, y, edge ? ink : inside_color(pressed));
        }
    }
    if (check == BST_UNCHECKED) {
        return;
    }
    // The grey state fills the box with a pattern of every other pixel, which stays grey on a
    // two-colour screen too; the checked state crosses it.
    if (check == BST_INDETERMINATE) {
        for (int y = box.top + 1; y < box.bottom - 1; ++y) {
            for (int x = box.left + 1; x < box.right - 1; ++x) {
                if ((x + y) % 2 == 0) {
                    SetPixel(dc, x, y, GetSysColor(COLOR_BTNSHADOW));
                }
            }
        }
        return;
    }
    const int n = box.right - box.left;
    for (int i = 1; i < n - 1; ++i) {
        SetPixel(dc, box.left + i, box.top + i, ink);
        SetPixel(dc, box.right - 1 - i, box.top + i, ink);
    }
}

void draw_radio_mark(HDC dc, const RECT& box, bool checked, bool pressed, bool disabled) {
    const COLORREF ink = mark_color(disabled);
    const int n = box.right - box.left;
    // Distances are compared in doubled units, measured from the pixel centres.
    const int centre = n - 1;
    const int outer = n * n;
    const int rim = (n - 2) * (n - 2);
    const int dot = (n / 2 - 1) * (n / 2 - 1);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const int dx = 2 * x - centre;
            const int dy = 2 * y - centre;
            const int d = dx * dx + dy * dy;
            if (d > outer) {
                continue;
            }
            COLORREF c = d > rim ? ink : inside_color(pressed);
            if (checked && d <= dot) {
                c = ink;
            }
            SetPixel(dc, box.left + x, box.top + y, c);
        }
    }
}

} // namespace controls
