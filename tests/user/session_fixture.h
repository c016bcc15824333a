// A headless session driven by the scripted user, with a small test module whose
// resources (tests/user/data/test_dialogs.rc) hold the dialogs the tests use.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "support/scripted_input.h"
#include "user/session.h"
#include "win16/win16.h"

namespace user_test {

class SessionTest : public ::testing::Test {
  protected:
    SessionTest();
    ~SessionTest() override;

    // The test module's handle: its resources serve CreateDialog and friends.
    HINSTANCE module() const { return m_module; }
    // Registers a module whose entry is WinMain-like code of the test.
    void add_module(const std::string& name, WINMAIN entry);

    // A message loop of the calling task, as programs write it, until WM_QUIT.
    int run_loop(HWND dialog = 0, HACCEL accel = 0, HWND accel_window = 0);

    // The screen centre of a control, for clicks.
    POINT center_of(HWND hwnd) const { return user::window_center(hwnd); }
    // A message box's button by its text as shown (without '&').
    HWND box_button(HWND box, const std::string& text) const;

    std::vector<std::string> trace_lines() const { return *m_trace; }
    std::vector<std::string> trace_of(const std::string& kind) const;

    kernel::Kernel m_kernel;
    gdi::Gdi m_gdi;
    test_support::ScriptedInput m_input;
    user::HeadlessFrontEnd m_front;
    std::shared_ptr<std::vector<std::string>> m_trace =
        std::make_shared<std::vector<std::string>>();
    std::unique_ptr<user::Session> m_session;
    HINSTANCE m_module = 0;
};

// A window class whose procedure records what it gets and lets a test hook in.
struct Recorder {
    struct Entry {
        HWND hwnd;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Entry> entries;
    std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> hook;

    std::vector<UINT> messages_of(HWND hwnd, std::initializer_list<UINT> wanted) const;
    int count(UINT message) const;
};

Recorder& recorder();
// Registers "Recorder" (CS_DBLCLKS, COLOR_WINDOW + 1) for an instance.
void register_recorder_class(HINSTANCE instance, UINT extra_style = 0);
HWND make_recorder(const char* title, DWORD style, HWND parent = 0, int x = 20, int y = 20,
                   int width = 200, int height = 120, HINSTANCE instance = 0);

} // namespace user_test
