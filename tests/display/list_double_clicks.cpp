/*
 * Plays mouse events into a list box and counts the double clicks it reports to its parent window.
 * Each call builds its own session and windows, then feeds the events one at a time, dispatching
 * the messages each one causes before the next. The parent's window procedure does the counting in
 * a global, the one state that outlives a call.
 */
#include "list_double_clicks.h"

#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "support/scripted_input.h"
#include "user/session.h"
#include "user/window_manager.h"

namespace display_test {

namespace {

int g_double_clicks = 0;

LRESULT parent_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The notification code travels in the high word of lParam, as in 16-bit Windows.
    if (message == WM_COMMAND && HIWORD(lParam) == LBN_DBLCLK)
        ++g_double_clicks;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
}

} // namespace

int list_double_clicks(const std::vector<user::InputEvent>& events) {
    kernel::Kernel kernel;
    gdi::Gdi gdi(640, 480, 16);
    test_support::ScriptedInput nobody;
    user::HeadlessFrontEnd front_end;
    user::Session session(kernel, gdi, nobody, front_end);
    WNDCLASS wc{};
    wc.lpfnWndProc = parent_proc;
    wc.lpszClassName = "ListParent";
    RegisterClass(&wc);
    const HWND parent =
        CreateWindow("ListParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 160, 120, 0, 0, 0, nullptr);
    const HWND list = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 10, 10, 100,
                                   80, parent, static_cast<HMENU>(5), 0, nullptr);
    for (const char* item : {"one", "two", "three"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    pump();
    // Cleared after the set-up messages are dispatched, so neither they nor an earlier call add to
    // the count.
    g_double_clicks = 0;
    for (const user::InputEvent& e : events) {
        user::process_input(e);
        pump();
    }
    return g_double_clicks;
}

} // namespace display_test
