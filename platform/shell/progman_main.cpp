// Program Manager's start: its groups and settings are read from the machine, its window
// shows them where it stood last, and its message loop answers the menu's keys and the DDE
// conversations until it is closed.
#include "shell/group_store.h"
#include "shell/progman.h"
#include "shell/progman_state.h"
#include "win16/resource.h"

namespace progman {

namespace {

ProgramState g_program;

} // namespace

ProgramState& program() {
    return g_program;
}

std::string load_text(UINT id) {
    char text[512] = {};
    LoadString(g_program.instance, id, text, sizeof text);
    return text;
}

std::string format_text(UINT id, const std::string& value, unsigned number) {
    const std::string format = load_text(id);
    char text[1100] = {};
    wsprintf(text, format.c_str(), value.c_str(), number);
    return text;
}

HWND main_window() {
    return g_program.main != 0 && IsWindow(g_program.main) ? g_program.main : 0;
}

HWND find_item(std::string_view title) {
    if (!main_window())
        return 0;
    for (HWND group : g_program.group_windows)
        for (HWND item = GetWindow(group, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
            char text[256] = {};
            GetWindowText(item, text, sizeof text);
            if (title == text)
                return item;
        }
    return 0;
}

int PROGMAN_WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
    // One Program Manager per session: a second start has nothing to add.
    if (previous != 0)
        return 0;
    g_program = ProgramState{};
    g_program.instance = instance;
    g_program.start_command = command_line ? command_line : "";
    g_program.groups = load_groups(nullptr);
    g_program.saved_files = group_file_names(g_program.groups);
    g_program.settings = read_settings();
    if (!register_window_classes(instance))
        return 1;

    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    RECT place{static_cast<int16_t>(width / 16), static_cast<int16_t>(height / 16),
               static_cast<int16_t>(width / 16 + width * 7 / 8),
               static_cast<int16_t>(height / 16 + height * 7 / 8)};
    if (g_program.settings.window)
        place = *g_program.settings.window;
    g_program.normal_place = place;
    // What the session starts with, so that Save Settings on Exit writes only a change.
    g_program.settings.window = place;
    g_program.settings_at_start = g_program.settings;
    g_program.menu = LoadMenu(instance, "ProgmanMenu");
    g_program.keys = LoadAccelerators(instance, "ProgmanKeys");
    g_program.main = CreateWindow(main_class, main_caption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                  place.left, place.top, place.right - place.left,
                                  place.bottom - place.top, 0, g_program.menu, instance, nullptr);
    if (!g_program.main)
        return 1;
    rebuild_group_windows();
    // The place it was left in, unless the one who started it asks for another.
    if (show == SW_SHOWNORMAL && g_program.settings.show != SW_SHOWNORMAL)
        show = g_program.settings.show;
    ShowWindow(g_program.main, show);
    UpdateWindow(g_program.main);
    // A program named on the command line starts from within the loop, nested beneath
    // Program Manager, as the session's first program.
    if (!g_program.start_command.empty())
        PostMessage(g_program.main, wm_start_command, 0, 0);

    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        if (g_program.keys && TranslateAccelerator(g_program.main, g_program.keys, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    g_program.main = 0;
    g_program.group_windows.clear();
    return static_cast<int>(msg.wParam);
}

} // namespace progman
