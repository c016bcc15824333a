// Placement of the utility's dialogs: centred on the screen, or over another window and kept
// from running off the screen's right and bottom edges.
#include "kestrim.h"

namespace kestrim {

void CenterWindow(HWND window, HWND over) {
    const int screen_width = GetSystemMetrics(SM_CXSCREEN);
    const int screen_height = GetSystemMetrics(SM_CYSCREEN);
    RECT rect;
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    int x;
    int y;
    if (over != 0) {
        RECT base;
        GetWindowRect(over, &base);
        x = (base.right - base.left - width) / 2 + base.left;
        y = (base.bottom - base.top - height) / 2 + base.top;
        if (x + width > screen_width)
            x = screen_width - width;
        if (y + height > screen_height)
            y = screen_height - height;
    } else {
        x = (screen_width - width) / 2;
        y = (screen_height - height) / 2;
    }
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    MoveWindow(window, x, y, width, height, TRUE);
}

} // namespace kestrim
