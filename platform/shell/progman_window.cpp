// Program Manager's main window: one group window per group inside it (group_window.cpp,
// placed by group_layout.cpp), its menu, the keyboard's way to the selected item, and the end
// of the session when it is closed.
#include "shell/group_store.h"
#include "shell/group_windows.h"
#include "shell/item_icon.h"
#include "shell/names.h"
#include "shell/progman_ids.h"

#include <algorithm>

namespace progman {

namespace {

constexpr DWORD group_style = WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                              WS_MAXIMIZEBOX | WS_VSCROLL | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD icon_style = WS_CHILD | WS_CLIPSIBLINGS;

std::string key_of(size_t group) {
    return shell::upper_name(program().groups.groups()[group].name);
}

// The group that names Program Manager's caption: the active one when it is maximised, else
// the first maximised one.
const shell::ProgramGroup* maximized_group() {
    const ProgramState& p = program();
    const shell::ProgramGroup* active = p.groups.active_group();
    if (active && active->window == shell::GroupWindow::Maximized)
        return active;
    for (const shell::ProgramGroup& group : p.groups.groups())
        if (group.window == shell::GroupWindow::Maximized)
            return &group;
    return nullptr;
}

void set_caption() {
    ProgramState& p = program();
    const shell::ProgramGroup* maximized = maximized_group();
    const std::string caption =
        maximized ? format_text(IDS_MAXIMIZED_CAPTION, maximized->name) : std::string(main_caption);
    char now[256] = {};
    GetWindowText(p.main, now, sizeof now);
    if (caption != now)
        SetWindowText(p.main, caption.c_str());
}

// The main window's normal place, kept while it is neither minimised nor maximised.
void note_main_place(HWND hwnd) {
    if (IsIconic(hwnd) || IsZoomed(hwnd))
        return;
    GetWindowRect(hwnd, &program().normal_place);
}

// Whether the keyboard is in Program Manager's window, so that a change of its windows gives
// it back to the selection.
bool has_keyboard() {
    const HWND focus = GetFocus();
    const HWND main = program().main;
    return focus && (focus == main || IsChild(main, focus));
}

} // namespace

void ask_to_end_session(HWND hwnd) {
    const std::string caption = load_text(IDS_PROGRAM_MANAGER);
    if (MessageBox(hwnd, load_text(IDS_END_SESSION).c_str(), caption.c_str(),
                   MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
        return;
    save_settings_on_exit();
    ExitWindows(0, 0);
}

namespace {

LRESULT main_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DDE_INITIATE:
    case WM_DDE_EXECUTE:
    case WM_DDE_TERMINATE:
        return on_dde_message(hwnd, message, wParam, lParam);
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            layout_group_windows();
        note_main_place(hwnd);
        return 0;
    case WM_MOVE:
        note_main_place(hwnd);
        return 0;
    case WM_SETFOCUS:
        // The keyboard works on the items: the selected one of the active group.
        if (const std::optional<Selection> selected = selection())
            focus_group(selected->group);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        paint_icon_titles(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_COMMAND:
        on_command(hwnd, static_cast<UINT>(wParam));
        return 0;
    case WM_INITMENUPOPUP:
        update_menu(static_cast<HMENU>(wParam), LOWORD(lParam));
        return 0;
    case wm_rebuild_groups:
        rebuild_group_windows();
        if (const std::optional<Selection> selected = selection();
            selected && GetActiveWindow() == hwnd)
            focus_group(selected->group);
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
            ask_to_end_session(hwnd);
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_ENDSESSION:
        if (wParam)
            save_settings_on_exit();
        return 0;
    case WM_DESTROY:
        save_settings_on_exit();
        program().group_windows.clear();
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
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
    group.style = CS_DBLCLKS;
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
    const bool keyboard = has_keyboard();
    for (HWND window : p.group_windows)
        DestroyWindow(window);
    p.group_windows.clear();
    const auto& groups = p.groups.groups();
    p.arranging = true;
    for (size_t g = 0; g < groups.size(); ++g) {
        const bool icon = groups[g].window == shell::GroupWindow::Minimized;
        // A maximised group is one to USER too: its system menu offers Restore, its button
        // shows both arrows and its borders do not size it.
        const DWORD style =
            icon ? icon_style
                 : group_style |
                       (groups[g].window == shell::GroupWindow::Maximized ? WS_MAXIMIZE : 0);
        HWND window = CreateWindow(group_class, groups[g].name.c_str(), style, 0, 0, 200, 120,
                                   p.main, static_cast<HMENU>(100 + g), p.instance, nullptr);
        p.group_windows.push_back(window);
        if (!window)
            continue;
        // The items of an icon are out of sight until it opens again.
        for (size_t i = 0; i < groups[g].items.size(); ++i) {
            HWND item =
                CreateWindow(item_class, groups[g].items[i].title.c_str(),
                             WS_CHILD | (icon ? 0 : WS_VISIBLE), 0, 0, item_width, item_height(),
                             window, static_cast<HMENU>(i + 1), p.instance, nullptr);
            if (!item)
                continue;
            SetWindowWord(item, item_word_group, static_cast<WORD>(g));
            SetWindowWord(item, item_word_item, static_cast<WORD>(i));
            // Read once from the program file, as the item is shown, not at every paint.
            SetWindowWord(item, item_word_icon, load_item_icon(groups[g].items[i]));
        }
        // A window made at its final size (a maximised one) gets no WM_SIZE to place them.
        layout_items(window);
    }
    p.arranging = false;
    layout_group_windows();
    for (HWND window : p.group_windows)
        if (window)
            ShowWindow(window, SW_SHOWNA);
    // The active group lies on top of the others.
    if (const std::optional<Selection> active = selection())
        if (HWND window = p.group_windows[active->group])
            BringWindowToTop(window);
    update_group_list();
    if (keyboard)
        if (const std::optional<Selection> active = selection())
            focus_group(active->group);
}

void update_group_list() {
    ProgramState& p = program();
    if (!p.main)
        return;
    set_caption();
    refresh_menu();
    const HMENU popup = GetSubMenu(GetMenu(p.main), MENU_WINDOW);
    if (!popup)
        return;
    while (GetMenuItemCount(popup) > WINDOW_MENU_FIXED_ITEMS)
        DeleteMenu(popup, WINDOW_MENU_FIXED_ITEMS, MF_BYPOSITION);
    const auto& groups = p.groups.groups();
    if (groups.empty())
        return;
    AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
    const shell::ProgramGroup* active = p.groups.active_group();
    for (size_t g = 0; g < groups.size(); ++g) {
        // The first nine are chosen by their digit.
        const std::string format = load_text(g < 9 ? IDS_GROUP_ENTRY : IDS_LATER_GROUP_ENTRY);
        char text[1100] = {};
        wsprintf(text, format.c_str(), static_cast<int>(g + 1), groups[g].name.c_str());
        AppendMenu(popup, MF_STRING | (&groups[g] == active ? MF_CHECKED : MF_UNCHECKED),
                   static_cast<UINT>(IDM_FIRST_GROUP + g), text);
    }
}

std::optional<Selection> selection() {
    const ProgramState& p = program();
    const auto& groups = p.groups.groups();
    if (groups.empty())
        return std::nullopt;
    Selection s;
    if (const shell::ProgramGroup* active = p.groups.active_group())
        s.group = static_cast<size_t>(active - groups.data());
    else {
        // None chosen yet: the first open group, else the first.
        const auto open = std::find_if(groups.begin(), groups.end(), [](const auto& g) {
            return g.window != shell::GroupWindow::Minimized;
        });
        s.group = open == groups.end() ? 0 : static_cast<size_t>(open - groups.begin());
    }
    const shell::ProgramGroup& group = groups[s.group];
    if (group.window != shell::GroupWindow::Minimized && !group.items.empty()) {
        const auto found = p.selected.find(shell::upper_name(group.name));
        const size_t item = found == p.selected.end() ? 0 : found->second;
        s.item = std::min(item, group.items.size() - 1);
    }
    return s;
}

void focus_group(size_t group) {
    ProgramState& p = program();
    if (group >= p.group_windows.size() || !p.group_windows[group])
        return;
    const HWND window = p.group_windows[group];
    if (is_minimized(group) || p.groups.groups()[group].items.empty()) {
        SetFocus(window);
        return;
    }
    const auto found = p.selected.find(key_of(group));
    size_t wanted = found == p.selected.end() ? 0 : found->second;
    HWND item = GetWindow(window, GW_CHILD);
    for (HWND at = item; at; at = GetWindow(at, GW_HWNDNEXT))
        if (GetWindowWord(at, item_word_item) == wanted)
            item = at;
    if (item) {
        SetFocus(item);
        scroll_into_view(item);
    }
}

void remember_selection(size_t group, size_t item) {
    ProgramState& p = program();
    if (group >= p.groups.groups().size())
        return;
    p.selected[key_of(group)] = item;
    const shell::ProgramGroup* before = p.groups.active_group();
    p.groups.activate(group);
    if (before != p.groups.active_group())
        update_group_list();
}

void show_group(size_t group, shell::GroupWindow window) {
    ProgramState& p = program();
    // One group is maximised at a time: another one maximised goes back to its place.
    if (window == shell::GroupWindow::Maximized)
        for (size_t g = 0; g < p.groups.groups().size(); ++g)
            if (g != group && p.groups.groups()[g].window == shell::GroupWindow::Maximized)
                p.groups.set_window(g, shell::GroupWindow::Normal);
    p.groups.set_window(group, window);
    // The windows are made anew after this message, not under its handler.
    PostMessage(p.main, wm_rebuild_groups, 0, 0);
}

} // namespace progman
