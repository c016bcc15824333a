// Program Manager's windows: the main window, one group window per group inside it, and one
// small window per item, whose text is the item's title, so that a click or a script finds
// an item the way it finds any control.
#include "shell/group_store.h"
#include "shell/item_icon.h"
#include "shell/progman_state.h"
#include "win16/dos.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace progman {

namespace {

constexpr int item_width = 84;
constexpr int item_title_top = icon_size + 4;
constexpr int item_title_lines = 3; // a title wraps to this many lines before it is cut
constexpr int item_margin = 4;
constexpr int minimized_group_width = 150;
constexpr int group_word_index = 0;  // group windows: the group's index
constexpr int group_word_scroll = 2; // and how many rows of items are scrolled away
constexpr int item_word_group = 0;   // item windows: the group's index, then the item's
constexpr int item_word_item = 2;
constexpr int item_word_icon = 4; // and its program's icon, or 0

// An item is as tall as its icon and a title of item_title_lines lines in the system font.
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

void scroll_into_view(HWND item_window);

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
    case WM_SETFOCUS:
        // The group of the item the keyboard is on is the one on top.
        BringWindowToTop(GetParent(hwnd));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (const shell::ProgramItem* item = item_of(hwnd)) {
            // The item may go while its program runs (the program may change the groups).
            const shell::ProgramItem copy = *item;
            start_item(copy);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            if (const shell::ProgramItem* item = item_of(hwnd)) {
                const shell::ProgramItem copy = *item;
                start_item(copy);
            }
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

int item_columns(HWND group_window) {
    RECT client;
    GetClientRect(group_window, &client);
    return std::max(1, (client.right - item_margin) / item_width);
}

// The rows of items a group window shows whole, and the rows its items take.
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

void scroll_group_to(HWND group_window, int row) {
    if (row == GetWindowWord(group_window, group_word_scroll))
        return;
    SetWindowWord(group_window, group_word_scroll, static_cast<WORD>(std::max(0, row)));
    layout_items(group_window);
    InvalidateRect(group_window, nullptr, TRUE);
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
    switch (message) {
    case WM_SIZE:
        layout_items(hwnd);
        return 0;
    case WM_VSCROLL: {
        const int now = GetWindowWord(hwnd, group_word_scroll);
        const int page = std::max(1, visible_rows(hwnd) - 1);
        switch (wParam) {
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
        return 0;
    }
    case WM_LBUTTONDOWN:
        BringWindowToTop(hwnd);
        return 0;
    case WM_NCLBUTTONDOWN:
        // A click on a group's caption makes it the group the keyboard works in.
        if (wParam == HTCAPTION) {
            if (HWND item = GetWindow(hwnd, GW_CHILD))
                SetFocus(item);
            else
                BringWindowToTop(hwnd);
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_NCLBUTTONDBLCLK:
        // A double click on the caption restores a minimised or maximised group and maximises
        // a normal one, so that a group's every item can be reached.
        if (wParam == HTCAPTION) {
            ProgramState& p = program();
            const size_t index = GetWindowWord(hwnd, group_word_index);
            if (index < p.groups.groups().size()) {
                const shell::GroupWindow now = p.groups.groups()[index].window;
                p.groups.set_window(index, now == shell::GroupWindow::Normal
                                               ? shell::GroupWindow::Maximized
                                               : shell::GroupWindow::Normal);
                save_program_groups();
                // The windows are made anew after this message, not under its handler.
                PostMessage(p.main, wm_rebuild_groups, 0, 0);
            }
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

HWND first_item_of_active_group() {
    const ProgramState& p = program();
    const shell::ProgramGroup* active = p.groups.active_group();
    const auto& groups = p.groups.groups();
    // The items of a minimised group are out of sight: none of them takes the focus.
    for (size_t g = 0; g < groups.size() && g < p.group_windows.size(); ++g)
        if ((!active || &groups[g] == active) && groups[g].window != shell::GroupWindow::Minimized)
            if (HWND item = GetWindow(p.group_windows[g], GW_CHILD))
                return item;
    return 0;
}

LRESULT main_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DDE_INITIATE:
    case WM_DDE_EXECUTE:
    case WM_DDE_TERMINATE:
        return on_dde_message(hwnd, message, wParam, lParam);
    case WM_SIZE:
        layout_group_windows();
        return 0;
    case WM_SETFOCUS:
        // The keyboard works on the items: the first of the active group takes the focus.
        if (HWND item = first_item_of_active_group())
            SetFocus(item);
        return 0;
    case wm_rebuild_groups:
        rebuild_group_windows();
        if (HWND item = first_item_of_active_group())
            SetFocus(item);
        return 0;
    case wm_start_command: {
        shell::ProgramItem item;
        item.command_line = program().start_command;
        if (!item.command_line.empty())
            start_item(item);
        return 0;
    }
    case WM_CLOSE:
        // Closing Program Manager ends the Windows session. With programs still running the
        // user is asked first, and the session then ends for all of them, rather than leave
        // them running without the shell their group commands need.
        if (GetNumTasks() > 1) {
            if (MessageBox(hwnd, "This will end your Windows session.", main_caption,
                           MB_OKCANCEL | MB_ICONINFORMATION) == IDOK)
                ExitWindows(0, 0);
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_DESTROY:
        program().group_windows.clear();
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

std::string start_failure_text(const std::string& command_line, UINT error) {
    char text[400];
    switch (error) {
    case 2:
        snprintf(text, sizeof text, "Cannot start \"%s\": the file was not found.",
                 command_line.c_str());
        break;
    case 3:
        snprintf(text, sizeof text, "Cannot start \"%s\": the directory was not found.",
                 command_line.c_str());
        break;
    case 11:
        snprintf(text, sizeof text, "Cannot start \"%s\": the file is not a program.",
                 command_line.c_str());
        break;
    default:
        snprintf(text, sizeof text, "Cannot start \"%s\" (error %u).", command_line.c_str(),
                 static_cast<unsigned>(error));
        break;
    }
    return text;
}

} // namespace

BOOL register_window_classes(HINSTANCE instance) {
    WNDCLASS main{};
    main.lpfnWndProc = main_proc;
    main.hInstance = instance;
    main.hCursor = LoadCursor(0, IDC_ARROW);
    main.hbrBackground = static_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    main.lpszClassName = main_class;
    WNDCLASS group{};
    group.lpfnWndProc = group_proc;
    group.cbWndExtra = 4;
    group.hInstance = instance;
    group.hCursor = LoadCursor(0, IDC_ARROW);
    group.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    group.lpszClassName = group_class;
    WNDCLASS item{};
    item.style = CS_DBLCLKS;
    item.lpfnWndProc = item_proc;
    item.cbWndExtra = 6;
    item.hInstance = instance;
    item.hCursor = LoadCursor(0, IDC_ARROW);
    item.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    item.lpszClassName = item_class;
    // The classes may be left from an earlier run of the program in this session.
    WNDCLASS existing{};
    for (const WNDCLASS* wc : {&main, &group, &item})
        if (!RegisterClass(wc) && !GetClassInfo(instance, wc->lpszClassName, &existing))
            return FALSE;
    return TRUE;
}

bool save_program_groups() {
    ProgramState& p = program();
    const bool saved = save_groups(p.groups, p.saved_files);
    std::vector<std::string> files = group_file_names(p.groups);
    // Files a failed save left behind go at the next one.
    if (!saved)
        for (const std::string& old : p.saved_files)
            if (std::find(files.begin(), files.end(), old) == files.end())
                files.push_back(old);
    p.saved_files = std::move(files);
    return saved;
}

void rebuild_group_windows() {
    ProgramState& p = program();
    if (!p.main)
        return;
    for (HWND window : p.group_windows)
        DestroyWindow(window);
    p.group_windows.clear();
    const auto& groups = p.groups.groups();
    for (size_t g = 0; g < groups.size(); ++g) {
        HWND window =
            CreateWindow(group_class, groups[g].name.c_str(),
                         WS_CHILD | WS_CAPTION | WS_VSCROLL | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                         0, 200, 120, p.main, static_cast<HMENU>(100 + g), p.instance, nullptr);
        if (!window)
            continue;
        SetWindowWord(window, group_word_index, static_cast<WORD>(g));
        for (size_t i = 0; i < groups[g].items.size(); ++i) {
            HWND item = CreateWindow(item_class, groups[g].items[i].title.c_str(),
                                     WS_CHILD | WS_VISIBLE, 0, 0, item_width, item_height(), window,
                                     static_cast<HMENU>(i + 1), p.instance, nullptr);
            if (!item)
                continue;
            SetWindowWord(item, item_word_group, static_cast<WORD>(g));
            SetWindowWord(item, item_word_item, static_cast<WORD>(i));
            // Read once from the program file, as the item is shown, not at every paint.
            SetWindowWord(item, item_word_icon, load_item_icon(groups[g].items[i]));
        }
        p.group_windows.push_back(window);
    }
    layout_group_windows();
    for (HWND window : p.group_windows)
        ShowWindow(window, SW_SHOWNA);
    // The active group lies on top of the others.
    if (const shell::ProgramGroup* active = p.groups.active_group()) {
        for (size_t g = 0; g < groups.size() && g < p.group_windows.size(); ++g)
            if (&groups[g] == active)
                BringWindowToTop(p.group_windows[g]);
    }
}

void layout_group_windows() {
    ProgramState& p = program();
    if (!p.main)
        return;
    RECT client;
    GetClientRect(p.main, &client);
    const auto& groups = p.groups.groups();
    const int strip_height = GetSystemMetrics(SM_CYCAPTION) + 2;

    // Minimised groups line up along the bottom; the others share the space above them.
    size_t minimized = 0, tiled = 0;
    for (size_t g = 0; g < groups.size() && g < p.group_windows.size(); ++g)
        (groups[g].window == shell::GroupWindow::Minimized ? minimized : tiled) += 1;
    const int area_bottom = client.bottom - (minimized ? strip_height + 2 : 0);
    const int columns = tiled ? static_cast<int>(std::ceil(std::sqrt(double(tiled)))) : 1;
    const int rows = tiled ? static_cast<int>((tiled + columns - 1) / columns) : 1;
    const int cell_width = std::max(1, client.right / columns);
    const int cell_height = std::max(1, area_bottom / rows);

    int tile = 0, icon = 0;
    for (size_t g = 0; g < groups.size() && g < p.group_windows.size(); ++g) {
        HWND window = p.group_windows[g];
        switch (groups[g].window) {
        case shell::GroupWindow::Minimized:
            MoveWindow(window, 2 + icon++ * (minimized_group_width + 2), area_bottom + 2,
                       minimized_group_width, strip_height, TRUE);
            break;
        case shell::GroupWindow::Maximized:
            MoveWindow(window, 0, 0, client.right, area_bottom, TRUE);
            ++tile;
            break;
        case shell::GroupWindow::Normal:
            MoveWindow(window, (tile % columns) * cell_width + 2,
                       (tile / columns) * cell_height + 2, cell_width - 4, cell_height - 4, TRUE);
            ++tile;
            break;
        }
    }
}

void start_item(const shell::ProgramItem& item) {
    // The item's working directory is the current one when its program starts.
    const std::string& directory = item.default_directory;
    if (!directory.empty()) {
        if (directory.size() >= 2 && directory[1] == ':')
            dos::chdrive((directory[0] & 0x1F));
        dos::chdir(directory.c_str());
    }
    const UINT result =
        WinExec(item.command_line.c_str(), item.minimize ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
    if (result >= 32)
        return;
    const std::string text = start_failure_text(item.command_line, result);
    MessageBox(program().main, text.c_str(), main_caption, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace progman
