/*
 * Builds a session around one test module and records what its windows receive and what the kernel
 * traces. A message to a recorder window is first noted in the single shared Recorder, then
 * offered to the test's hook, and goes to DefWindowProc if the hook declines. Tests drive this
 * through run_loop or their own loops and read the results back with the query functions. As the
 * Recorder is static, it is replaced at both ends of every test.
 */
#include "session_fixture.h"

#include "rc/compiled_resources.h"
#include "user/window_manager.h"

#include <algorithm>

QUILLEX_RESOURCES(test_user);

namespace user_test {

SessionTest::SessionTest() : m_gdi(640, 480, 16) {
    // Members are destroyed in reverse order, m_trace before m_kernel, so the sink holds its own
    // shared pointer to the lines.
    auto trace = m_trace;
    m_kernel.set_trace(kernel::TraceSink::to_function(
        [trace](std::string_view line) { trace->emplace_back(line); }));
    kernel::ModuleImage image;
    image.name = "TESTPROG";
    image.resources = quillex_resources_test_user;
    image.resources_size = quillex_resources_test_user_size;
    m_kernel.modules().add(image);
    m_module = m_kernel.modules().handle_of("TESTPROG");
    m_session = std::make_unique<user::Session>(m_kernel, m_gdi, m_input, m_front);
    recorder() = Recorder{};
    register_recorder_class(0);
}

SessionTest::~SessionTest() {
    // The hooks refer to the test's locals, which are gone by now.
    recorder() = Recorder{};
    // Anything the closing session still records lands in the fresh recorder, which is then
    // replaced once more.
    m_session.reset();
    recorder() = Recorder{};
}

void SessionTest::add_module(const std::string& name, WINMAIN entry) {
    kernel::ModuleImage image;
    image.name = name;
    image.entry = entry;
    image.resources = quillex_resources_test_user;
    image.resources_size = quillex_resources_test_user_size;
    m_kernel.modules().add(image);
}

int SessionTest::run_loop(HWND dialog, HACCEL accel, HWND accel_window) {
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        // Accelerators come first, then dialog keys; a message taken by either must not be
        // dispatched again. IsWindow is checked each time because a modeless dialog may be
        // destroyed while the loop runs.
        if (accel && TranslateAccelerator(accel_window, accel, &msg))
            continue;
        if (dialog && IsWindow(dialog) && IsDialogMessage(dialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

HWND SessionTest::box_button(HWND box, const std::string& text) const {
    for (HWND c : user::child_controls(box)) {
        char buffer[64];
        GetWindowText(c, buffer, sizeof buffer);
        // A button labelled "&Yes" is found as "Yes". The result is 0 if no text matches.
        if (user::strip_mnemonic(buffer) == text)
            return c;
    }
    return 0;
}

std::vector<std::string> SessionTest::trace_of(const std::string& kind) const {
    std::vector<std::string> out;
    for (const std::string& line : *m_trace)
        if (line.rfind(kind + " ", 0) == 0 || line == kind)
            out.push_back(line);
    return out;
}

Recorder& recorder() {
    static Recorder r;
    return r;
}

std::vector<UINT> Recorder::messages_of(HWND hwnd, std::initializer_list<UINT> wanted) const {
    std::vector<UINT> out;
    for (const Entry& e : entries)
        if (e.hwnd == hwnd && std::find(wanted.begin(), wanted.end(), e.message) != wanted.end())
            out.push_back(e.message);
    return out;
}

int Recorder::count(UINT message) const {
    return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                          [&](const Entry& e) { return e.message == message; }));
}

namespace {

LRESULT recorder_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Recorded before the hook runs, so answered messages count too, and a nested message is
    // listed after the one that caused it.
    recorder().entries.push_back({hwnd, message, wParam, lParam});
    if (recorder().hook)
        if (auto result = recorder().hook(hwnd, message, wParam, lParam))
            return *result;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

void register_recorder_class(HINSTANCE instance, UINT extra_style) {
    WNDCLASS wc{};
    // Without CS_DBLCLKS a second quick click would arrive as another plain button press.
    wc.style = CS_DBLCLKS | extra_style;
    wc.lpfnWndProc = recorder_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    // A class brush can be given as a system colour index plus one, since 0 means no brush.
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = "Recorder";
    RegisterClass(&wc);
}

HWND make_recorder(const char* title, DWORD style, HWND parent, int x, int y, int width, int height,
                   HINSTANCE instance) {
    return CreateWindow("Recorder", title, style, x, y, width, height, parent, 0, instance,
                        nullptr);
}

} // namespace user_test
