// Program Manager's start: its groups are read from the machine, its window shows them, and
// its message loop answers the DDE conversations until it is closed.
#include "shell/group_store.h"
#include "shell/progman.h"
#include "shell/progman_state.h"

namespace progman {

namespace {

ProgramState g_program;

} // namespace

ProgramState& program() {
    return g_program;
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
    if (!register_window_classes(instance))
        return 1;

    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    g_program.main =
        CreateWindow(main_class, main_caption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, width / 16,
                     height / 16, width * 7 / 8, height * 7 / 8, 0, 0, instance, nullptr);
    if (!g_program.main)
        return 1;
    rebuild_group_windows();
    ShowWindow(g_program.main, show);
    UpdateWindow(g_program.main);
    // A program named on the command line starts from within the loop, nested beneath
    // Program Manager, as the session's first program.
    if (!g_program.start_command.empty())
        PostMessage(g_program.main, wm_start_command, 0, 0);

    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    g_program.main = 0;
    g_program.group_windows.clear();
    return static_cast<int>(msg.wParam);
}

} // namespace progman
