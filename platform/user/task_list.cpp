// The Task List is a program of its own, as on Windows 3.1: the one SYSTEM.INI's [boot]
// taskman.exe names, TASKMAN.EXE when it names none. USER starts it for Ctrl+Esc, a double
// click on the desktop and the system menu's Switch To... (SC_TASKLIST), and asks the active
// window first, as those keys and clicks reach it as SC_TASKLIST.
#include "user/input_state.h"
#include "user/window_manager.h"

namespace user {

void start_task_list() {
    char program[128] = {};
    GetPrivateProfileString("boot", "taskman.exe", "TASKMAN.EXE", program, sizeof program,
                            "SYSTEM.INI");
    if (WinExec(program, SW_SHOWNORMAL) < 32)
        MessageBeep(0);
}

void ask_for_task_list() {
    if (const HWND active = input_state().active; active && IsWindow(active))
        PostMessage(active, WM_SYSCOMMAND, SC_TASKLIST, 0);
    else
        start_task_list();
}

} // namespace user
