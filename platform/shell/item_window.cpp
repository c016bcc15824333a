// An item of a group: a small window whose text is the item's title, so that a click or a
// script finds an item the way it finds any control. It draws its icon and title, takes the
// keyboard when selected and starts its program on a double click or Enter.
#include "shell/group_windows.h"
#include "shell/item_icon.h"

namespace progman {

namespace {

constexpr int item_title_top = icon_size + 4;
constexpr int item_title_lines = 3; // a title wraps to this many lines before it is cut

void paint_item(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    if (const shell::ProgramItem* item = item_of(hwnd)) {
        draw_item_icon(dc, (client.right - icon_size) / 2, 2,
                       static_cast<HICON>(GetWindowWord(hwnd, item_word_icon)),
                       icon_kind(item->command_line));
        RECT text{0, static_cast<int16_t>(item_title_top), client.right, client.bottom};
        const UINT format = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
        SetBkMode(dc, TRANSPARENT);
        if (GetFocus() == hwnd) {
            // The title of the selected item stands on the highlight colour, as wide as it is.
            RECT extent = text;
            DrawText(dc, item->title.c_str(), -1, &extent, format | DT_CALCRECT);
            const int width = extent.right - extent.left;
            RECT band{static_cast<int16_t>((client.right - width) / 2 - 1), text.top,
                      static_cast<int16_t>((client.right + width) / 2 + 1), extent.bottom};
            FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        }
        DrawText(dc, item->title.c_str(), -1, &text, format);
    }
    EndPaint(hwnd, &ps);
}

void open_item(HWND hwnd) {
    if (const shell::ProgramItem* item = item_of(hwnd)) {
        // The item may go while its program runs (the program may change the groups).
        const shell::ProgramItem copy = *item;
        start_item(copy);
    }
}

} // namespace

int item_height() {
    HDC dc = GetDC(0);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    ReleaseDC(0, dc);
    return item_title_top + item_title_lines * (tm.tmHeight + tm.tmExternalLeading) + 2;
}

const shell::ProgramItem* item_of(HWND item_window) {
    const auto& groups = program().groups.groups();
    const size_t group = GetWindowWord(item_window, item_word_group);
    const size_t item = GetWindowWord(item_window, item_word_item);
    if (group >= groups.size() || item >= groups[group].items.size())
        return nullptr;
    return &groups[group].items[item];
}

LRESULT item_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        paint_item(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case WM_DESTROY:
        if (HICON icon = static_cast<HICON>(GetWindowWord(hwnd, item_word_icon)))
            DestroyIcon(icon);
        return 0;
    case WM_SETFOCUS: {
        // The item the keyboard is on is its group's selection, and its group the active one,
        // on top of the others.
        const size_t group = GetWindowWord(hwnd, item_word_group);
        remember_selection(group, GetWindowWord(hwnd, item_word_item));
        BringWindowToTop(GetParent(hwnd));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDBLCLK:
        open_item(hwnd);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            open_item(hwnd);
            return 0;
        }
        // The arrows walk the group's items in their order.
        if (wParam == VK_LEFT || wParam == VK_UP || wParam == VK_RIGHT || wParam == VK_DOWN) {
            const bool back = wParam == VK_LEFT || wParam == VK_UP;
            if (HWND next = GetWindow(hwnd, back ? GW_HWNDPREV : GW_HWNDNEXT)) {
                SetFocus(next);
                scroll_into_view(next);
            }
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace progman
