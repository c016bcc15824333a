// A headless session with one top-level window and a child page in it, for the tests of
// what script steps find and do in a window.
#pragma once

#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "support/scripted_input.h"
#include "user/session.h"
#include "user/window_manager.h"

#include <gtest/gtest.h>

#include <win16/win16.h>

namespace app_test {

// Input as the session delivers it, and the messages it leads to.
inline void feed(const user::InputEvent& e) {
    user::process_input(e);
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

inline LRESULT plain_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return DefWindowProc(hwnd, msg, wparam, lparam);
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WNDCLASS wc{};
        wc.lpfnWndProc = plain_proc;
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "TargetsTestWindow";
        ASSERT_NE(RegisterClass(&wc), 0);
        m_window = CreateWindow("TargetsTestWindow", "Caption", WS_POPUP | WS_VISIBLE, 0, 0, 400,
                                300, 0, 0, 0, nullptr);
        m_page = CreateWindow("TargetsTestWindow", "", WS_CHILD | WS_VISIBLE, 0, 100, 400, 200,
                              m_window, static_cast<HMENU>(50), 0, nullptr);
    }
    void TearDown() override { DestroyWindow(m_window); }

    HWND make_at(HWND parent, const char* cls, const char* text, int id, DWORD style, RECT r) {
        return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, parent, static_cast<HMENU>(id), 0,
                            nullptr);
    }
    HWND make(HWND parent, const char* cls, const char* text, int id, DWORD style = 0) {
        return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10 + 20 * m_made++, 80,
                            18, parent, static_cast<HMENU>(id), 0, nullptr);
    }

    kernel::Kernel m_kernel;
    gdi::Gdi m_gdi{640, 480, 16};
    test_support::ScriptedInput m_input; // nobody plays: no steps
    user::HeadlessFrontEnd m_front_end;
    user::Session m_session{m_kernel, m_gdi, m_input, m_front_end};
    HWND m_window = 0;
    HWND m_page = 0;
    int m_made = 0;
};

} // namespace app_test
