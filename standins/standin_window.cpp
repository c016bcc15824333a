/*
 * Runs one window from a program's description and paints its lines. run_window_program records
 * the description, registers the class, makes the window and handles messages until WM_DESTROY
 * posts the quit. One window_proc serves all these classes, so on WM_PAINT it goes from the
 * window's class name back to the recorded description; recording must therefore come before the
 * first paint.
 */
#include "standin_window.h"

namespace standins {

namespace {

// The programs that have run, found again by their window's class: several may run at
// once, nested, and each window paints its own program's lines.
constexpr int max_programs = 4;
const WindowProgram* g_programs[max_programs] = {};

// Descriptions are told apart by address, and the address is kept after the run, so they need
// static lifetime. A repeated run takes no second slot; once all four are filled, another
// description is not kept.
void remember(const WindowProgram& program) {
    for (const WindowProgram*& slot : g_programs) {
        if (slot == &program)
            return;
        if (!slot) {
            slot = &program;
            return;
        }
    }
}

const WindowProgram* program_of(HWND hwnd) {
    char name[64] = {};
    GetClassName(hwnd, name, sizeof name);
    for (const WindowProgram* program : g_programs)
        if (program && lstrcmpi(program->class_name, name) == 0)
            return program;
    return nullptr;
}

void paint(HWND hwnd, const WindowProgram& program) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    HFONT heading =
        CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
    int y = 12;
    for (int i = 0; i < program.line_count; ++i) {
        // previous is set for the heading line alone; selecting it back takes the bold font out of
        // the device context, which must happen before DeleteObject.
        HGDIOBJ previous = i == 0 && heading ? SelectObject(dc, heading) : 0;
        RECT line{12, static_cast<int16_t>(y), static_cast<int16_t>(client.right - 12),
                  client.bottom};
        // DrawText returns the height of the wrapped text, so the next line starts 8 pixels below
        // it: a text 24 high at 12 puts the next at 44.
        y += DrawText(dc, program.lines[i], -1, &line, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX) + 8;
        if (previous)
            SelectObject(dc, previous);
    }
    if (heading)
        DeleteObject(heading);
    EndPaint(hwnd, &ps);
}

LRESULT window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        if (const WindowProgram* program = program_of(hwnd)) {
            paint(hwnd, *program);
            return 0;
        }
        // No description matched and BeginPaint has not run; DefWindowProc validates the window,
        // without which WM_PAINT would keep coming.
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

int run_window_program(const WindowProgram& program, HINSTANCE instance, HINSTANCE previous,
                       int show) {
    // A later instance ends with 0 whether or not it finds the window.
    if (previous != 0) {
        if (HWND existing = FindWindow(program.class_name, program.title))
            BringWindowToTop(existing);
        return 0;
    }
    remember(program);
    WNDCLASS wc{};
    wc.lpfnWndProc = window_proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, program.icon);
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = program.class_name;
    // The class may be left from an earlier run of the program in this session.
    WNDCLASS existing{};
    if (!RegisterClass(&wc) && !GetClassInfo(instance, program.class_name, &existing))
        return 1;
    HWND hwnd = CreateWindow(program.class_name, program.title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                             CW_USEDEFAULT, program.width, program.height, 0, 0, instance, nullptr);
    if (!hwnd)
        return 1;
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

} // namespace standins
