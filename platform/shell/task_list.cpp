// The Task List (module TASKMAN): the running programs' windows, of which one is brought to
// the front (Switch To, a double click, Enter) or asked to close (End Task); and the desktop's
// arrangements of them (Cascade, Tile, Arrange Icons). It ends once it has done one of them,
// or with Cancel.
//
// A program's window is a visible top-level window that no visible window owns: a program
// whose main window stays hidden is listed by the page it shows. A window without a caption
// is listed by its owner's caption, or else by its program's file name.
#include "shell/group_windows.h"
#include "shell/progman.h"
#include "shell/progman_ids.h"
#include "win16/resource.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace progman {

namespace {

// The window a top-level window is switched to by: the visible window that owns it, and so on.
HWND root_of(HWND hwnd) {
    for (HWND owner = GetWindow(hwnd, GW_OWNER); owner && IsWindowVisible(owner);
         owner = GetWindow(hwnd, GW_OWNER))
        hwnd = owner;
    return hwnd;
}

struct Collect {
    HWND skip;
    std::vector<HWND>* found;
};

BOOL collect_program_window(HWND hwnd, LPARAM param) {
    const Collect& c = *reinterpret_cast<const Collect*>(param);
    if (hwnd != c.skip && IsWindowVisible(hwnd) && root_of(hwnd) == hwnd)
        c.found->push_back(hwnd);
    return TRUE;
}

// The programs' windows, the one in front first.
std::vector<HWND> program_windows(HWND task_list) {
    std::vector<HWND> found;
    Collect c{task_list, &found};
    EnumWindows(collect_program_window, reinterpret_cast<LPARAM>(&c));
    return found;
}

struct Front {
    HWND root;
    HWND found;
};

BOOL find_front(HWND hwnd, LPARAM param) {
    Front& f = *reinterpret_cast<Front*>(param);
    if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd) && root_of(hwnd) == f.root) {
        f.found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// A program busy with a dialog is met in that dialog; an icon opens first.
void switch_to(HWND window) {
    if (!IsWindow(window))
        return;
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    BringWindowToTop(window);
    Front f{window, window};
    EnumWindows(find_front, reinterpret_cast<LPARAM>(&f));
    BringWindowToTop(f.found);
    SetActiveWindow(f.found);
}

HWND chosen(HWND dialog) {
    const LRESULT row = SendDlgItemMessage(dialog, IDC_TASKS, LB_GETCURSEL, 0, 0);
    if (row == LB_ERR)
        return 0;
    const auto window = static_cast<HWND>(
        SendDlgItemMessage(dialog, IDC_TASKS, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
    return IsWindow(window) ? window : 0;
}

bool sizable(HWND window) {
    return (static_cast<DWORD>(GetWindowLong(window, GWL_STYLE)) & WS_THICKFRAME) != 0;
}

// The screen above the row of icons, when there are icons.
RECT desktop_area(const std::vector<HWND>& windows) {
    RECT area{0, 0, static_cast<int16_t>(GetSystemMetrics(SM_CXSCREEN)),
              static_cast<int16_t>(GetSystemMetrics(SM_CYSCREEN))};
    if (std::any_of(windows.begin(), windows.end(), [](HWND w) { return IsIconic(w); }))
        area.bottom =
            static_cast<int16_t>(area.bottom - (group_icon_size + 4 + icon_title_height()));
    return area;
}

void move(HWND window, int x, int y, int width, int height) {
    if (sizable(window))
        SetWindowPos(window, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    else
        SetWindowPos(window, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::vector<HWND> open_windows(HWND dialog) {
    std::vector<HWND> windows = program_windows(dialog);
    std::erase_if(windows, [](HWND w) { return IsIconic(w); });
    return windows;
}

// The windows down and to the right of each other, the one in front last and so in front.
void cascade(HWND dialog) {
    const std::vector<HWND> all = program_windows(dialog);
    const std::vector<HWND> windows = open_windows(dialog);
    const RECT area = desktop_area(all);
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    const int n = static_cast<int>(windows.size());
    const int width = std::max((area.right - area.left) * 2 / 3,
                               (area.right - area.left) - step * std::max(0, n - 1));
    const int height = std::max((area.bottom - area.top) * 2 / 3,
                                (area.bottom - area.top) - step * std::max(0, n - 1));
    for (int i = 0; i < n; ++i) {
        const int at = (n - 1 - i) * step;
        move(windows[static_cast<size_t>(i)], area.left + at, area.top + at, width, height);
    }
}

// The windows side by side in a grid as near square as their number allows.
void tile(HWND dialog) {
    const std::vector<HWND> all = program_windows(dialog);
    const std::vector<HWND> windows = open_windows(dialog);
    if (windows.empty())
        return;
    const RECT area = desktop_area(all);
    const size_t count = windows.size();
    const int columns = static_cast<int>(std::ceil(std::sqrt(double(count))));
    const int rows = static_cast<int>((count + columns - 1) / columns);
    const int width = (area.right - area.left) / columns;
    const int height = (area.bottom - area.top) / rows;
    for (size_t i = 0; i < count; ++i)
        move(windows[i], area.left + static_cast<int>(i % columns) * width,
             area.top + static_cast<int>(i / columns) * height, width, height);
}

// The programs' icons in a row along the bottom of the screen.
void arrange(HWND dialog) {
    const int bottom = GetSystemMetrics(SM_CYSCREEN) - icon_title_height() - 2;
    int slot = 0;
    for (HWND window : program_windows(dialog))
        if (IsIconic(window))
            SetWindowPos(window, 0, slot++ * icon_spacing + (icon_spacing - group_icon_size) / 2,
                         bottom - group_icon_size, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string name_of(HWND window) {
    char text[256] = {};
    for (HWND named = window; named && !text[0]; named = GetWindow(named, GW_OWNER))
        GetWindowText(named, text, sizeof text);
    if (text[0])
        return text;
    char path[260] = {};
    GetModuleFileName(static_cast<HINSTANCE>(GetWindowWord(window, GWW_HINSTANCE)), path,
                      sizeof path);
    const char* file = path;
    for (const char* at = path; *at; ++at)
        if (*at == '\\' || *at == ':')
            file = at + 1;
    return file;
}

void fill_list(HWND dialog) {
    const HWND list = GetDlgItem(dialog, IDC_TASKS);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (HWND window : program_windows(dialog)) {
        const std::string text = name_of(window);
        const LRESULT row =
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (row >= 0)
            SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(row), window);
    }
    SendMessage(list, LB_SETCURSEL, 0, 0);
}

// The Task List comes up in the middle of the screen, whatever the screen's size.
void centre_on_screen(HWND dialog) {
    RECT r;
    GetWindowRect(dialog, &r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    SetWindowPos(dialog, 0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL task_list_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        centre_on_screen(dialog);
        fill_list(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case IDC_TASKS:
            if (HIWORD(lParam) != LBN_DBLCLK)
                return TRUE;
            [[fallthrough]];
        case IDOK:
        case IDC_SWITCH_TO:
            if (const HWND window = chosen(dialog)) {
                switch_to(window);
                EndDialog(dialog, IDOK);
            } else {
                MessageBeep(0);
            }
            return TRUE;
        case IDC_END_TASK:
            if (const HWND window = chosen(dialog)) {
                PostMessage(window, WM_CLOSE, 0, 0);
                EndDialog(dialog, IDOK);
            } else {
                MessageBeep(0);
            }
            return TRUE;
        case IDC_CASCADE:
            cascade(dialog);
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDC_TILE:
            tile(dialog);
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDC_ARRANGE:
            arrange(dialog);
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

} // namespace

int TASKMAN_WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int) {
    // A second start brings the open Task List forward.
    if (previous != 0) {
        char caption[64] = {};
        LoadString(instance, IDS_TASK_LIST, caption, sizeof caption);
        if (HWND open = FindWindow(nullptr, caption)) {
            BringWindowToTop(open);
            SetActiveWindow(open);
        }
        return 0;
    }
    return DialogBox(instance, MAKEINTRESOURCE(IDD_TASK_LIST), 0, task_list_proc) < 0 ? 1 : 0;
}

} // namespace progman
