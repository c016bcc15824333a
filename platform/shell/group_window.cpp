// A group's window inside Program Manager's: its items in rows that scroll, its caption and
// frame with the system menu, the minimise and maximise buttons, and, minimised, a group icon
// that moves like a caption and opens again on a double click. Its state changes are Program
// Manager's to make, as a frame window makes them for the documents inside it.
#include "shell/group_windows.h"
#include "shell/names.h"

#include <algorithm>

namespace progman {

namespace {

int item_columns(HWND group_window) {
    RECT client;
    GetClientRect(group_window, &client);
    return std::max(1, (client.right - item_margin) / item_width);
}

// The rows of items a group window shows whole.
int visible_rows(HWND group_window) {
    RECT client;
    GetClientRect(group_window, &client);
    return std::max(1, (client.bottom - item_margin) / item_height());
}
// How many items before until (all of them when until is 0) take a place in the grid: an
// item with a position of its own takes none.
int grid_slots(HWND group_window, HWND until = 0) {
    int slots = 0;
    for (HWND child = GetWindow(group_window, GW_CHILD); child && child != until;
         child = GetWindow(child, GW_HWNDNEXT))
        if (const shell::ProgramItem* item = item_of(child); !item || !item->position)
            ++slots;
    return slots;
}
int item_rows(HWND group_window) {
    const int columns = item_columns(group_window);
    return (grid_slots(group_window) + columns - 1) / columns;
}

void scroll_group_to(HWND group_window, int row) {
    if (row == GetWindowWord(group_window, group_word_scroll))
        return;
    SetWindowWord(group_window, group_word_scroll, static_cast<WORD>(std::max(0, row)));
    layout_items(group_window);
    InvalidateRect(group_window, nullptr, TRUE);
}

void on_scroll(HWND hwnd, WPARAM code, LPARAM lParam) {
    const int now = GetWindowWord(hwnd, group_word_scroll);
    const int page = std::max(1, visible_rows(hwnd) - 1);
    switch (code) {
    case SB_LINEUP:
        scroll_group_to(hwnd, now - 1);
        break;
    case SB_LINEDOWN:
        scroll_group_to(hwnd, now + 1);
        break;
    case SB_PAGEUP:
        scroll_group_to(hwnd, now - page);
        break;
    case SB_PAGEDOWN:
        scroll_group_to(hwnd, now + page);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        scroll_group_to(hwnd, static_cast<int16_t>(LOWORD(lParam)));
        break;
    default:
        break;
    }
}

void fill(HDC dc, int left, int top, int right, int bottom, int colour) {
    RECT r{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
           static_cast<int16_t>(bottom)};
    FillRect(dc, &r, GetSysColorBrush(colour));
}

// A small window with a row of item icons in it, in the system's colours.
void paint_group_icon(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    fill(dc, 2, 4, 30, 28, COLOR_WINDOWFRAME);
    fill(dc, 3, 5, 29, 10, COLOR_ACTIVECAPTION);
    fill(dc, 3, 11, 29, 27, COLOR_WINDOW);
    for (int column = 0; column < 3; ++column) {
        const int x = 5 + column * 8;
        fill(dc, x, 14, x + 6, 19, COLOR_HIGHLIGHT);
        fill(dc, x, 21, x + 6, 22, COLOR_WINDOWTEXT);
    }
    EndPaint(hwnd, &ps);
}

// Program Manager's own moves are layout; the user's moves and sizes are kept.
void note_place(HWND hwnd) {
    ProgramState& p = program();
    const std::optional<size_t> group = group_of(hwnd);
    if (p.arranging || !group || !p.main)
        return;
    RECT r;
    GetWindowRect(hwnd, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(0, p.main, corners, 2);
    const std::string key = shell::upper_name(p.groups.groups()[*group].name);
    if (is_minimized(*group)) {
        p.icon_places[key] = corners[0];
        InvalidateRect(p.main, nullptr, TRUE);
    } else if (p.groups.groups()[*group].window == shell::GroupWindow::Normal) {
        p.groups.set_placement(
            *group, shell::GroupPlacement{corners[0].x, corners[0].y, corners[1].x, corners[1].y});
    }
}

void on_system_command(HWND hwnd, size_t group, WPARAM command, LPARAM lParam) {
    using shell::GroupWindow;
    switch (command & 0xFFF0) {
    case SC_MINIMIZE:
    case SC_CLOSE:
        // A group is never closed: Close puts it away as an icon.
        show_group(group, GroupWindow::Minimized);
        return;
    case SC_MAXIMIZE:
        show_group(group, GroupWindow::Maximized);
        return;
    case SC_RESTORE:
        show_group(group, GroupWindow::Normal);
        return;
    case SC_NEXTWINDOW:
    case SC_PREVWINDOW: {
        const size_t count = program().groups.groups().size();
        const bool back = (command & 0xFFF0) == SC_PREVWINDOW;
        focus_group((group + (back ? count - 1 : 1)) % count);
        return;
    }
    default:
        DefWindowProc(hwnd, WM_SYSCOMMAND, command, lParam);
        return;
    }
}

} // namespace

std::optional<size_t> group_of(HWND group_window) {
    const auto& windows = program().group_windows;
    const auto found = std::find(windows.begin(), windows.end(), group_window);
    if (found == windows.end() || group_window == 0)
        return std::nullopt;
    return static_cast<size_t>(found - windows.begin());
}

bool is_minimized(size_t group) {
    const auto& groups = program().groups.groups();
    return group < groups.size() && groups[group].window == shell::GroupWindow::Minimized;
}

// Items that do not fit scroll with the group's scroll bar, shown only when needed.
void layout_items(HWND group_window) {
    const int columns = item_columns(group_window);
    const int height = item_height();
    const int hidden_rows = std::max(0, item_rows(group_window) - visible_rows(group_window));
    const int scrolled =
        std::clamp<int>(GetWindowWord(group_window, group_word_scroll), 0, hidden_rows);
    SetWindowWord(group_window, group_word_scroll, static_cast<WORD>(scrolled));
    ShowScrollBar(group_window, SB_VERT, hidden_rows > 0);
    SetScrollRange(group_window, SB_VERT, 0, hidden_rows, FALSE);
    SetScrollPos(group_window, SB_VERT, scrolled, TRUE);
    int slot = 0;
    for (HWND child = GetWindow(group_window, GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        const shell::ProgramItem* item = item_of(child);
        int x = item_margin + (slot % columns) * item_width;
        int y = item_margin + (slot / columns - scrolled) * height;
        if (item && item->position) {
            x = item->position->x;
            y = item->position->y - scrolled * height;
        } else {
            ++slot;
        }
        MoveWindow(child, x, y, item_width, height, TRUE);
    }
}

// The keyboard's item is scrolled into sight.
void scroll_into_view(HWND item_window) {
    HWND group_window = GetParent(item_window);
    const int row = grid_slots(group_window, item_window) / item_columns(group_window);
    const int scrolled = GetWindowWord(group_window, group_word_scroll);
    const int rows = visible_rows(group_window);
    if (row < scrolled)
        scroll_group_to(group_window, row);
    else if (row >= scrolled + rows)
        scroll_group_to(group_window, row - rows + 1);
}

LRESULT group_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::optional<size_t> group = group_of(hwnd);
    const bool icon = group && is_minimized(*group);
    switch (message) {
    case WM_NCHITTEST:
        // An icon is all caption: dragged, it moves; double-clicked, it opens.
        if (icon)
            return HTCAPTION;
        break;
    case WM_ERASEBKGND:
        if (icon) {
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_APPWORKSPACE));
            return 1;
        }
        break;
    case WM_PAINT:
        if (icon) {
            paint_group_icon(hwnd);
            return 0;
        }
        break;
    case WM_SIZE:
        if (!icon)
            layout_items(hwnd);
        note_place(hwnd);
        return 0;
    case WM_MOVE:
        note_place(hwnd);
        return 0;
    case WM_VSCROLL:
        on_scroll(hwnd, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        if (group)
            focus_group(*group);
        return 0;
    case WM_SETFOCUS:
        // The group itself has the keyboard when it has no item to give it: an icon, or an
        // empty group.
        if (group) {
            program().groups.activate(*group);
            BringWindowToTop(hwnd);
            update_group_list();
            InvalidateRect(program().main, nullptr, TRUE);
        }
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(program().main, nullptr, TRUE);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN && icon) {
            show_group(*group, shell::GroupWindow::Normal);
            return 0;
        }
        break;
    case WM_NCLBUTTONDOWN:
        // A press on the frame makes it the group the keyboard works in; the frame then does
        // what the press is for (a drag moves it, a press on the system menu box opens it).
        if (group)
            focus_group(*group);
        break;
    case WM_NCLBUTTONDBLCLK:
        // A double click on the caption restores a minimised or maximised group and maximises
        // a normal one, so that a group's every item can be reached.
        if (wParam == HTCAPTION && group) {
            const shell::GroupWindow now = program().groups.groups()[*group].window;
            show_group(*group, now == shell::GroupWindow::Normal ? shell::GroupWindow::Maximized
                                                                 : shell::GroupWindow::Normal);
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        if (group) {
            on_system_command(hwnd, *group, wParam, lParam);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace progman
