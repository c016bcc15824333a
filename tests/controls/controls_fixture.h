// A session with one parent window that records the notifications its controls send.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <win16/win16.h>

namespace controls::testing {

struct Notification {
    int id;
    UINT code;
    bool operator==(const Notification&) const = default;
};

// WM_VSCROLL / WM_HSCROLL that scroll bar controls sent: message, code and position.
struct ScrollNote {
    UINT message;
    UINT code;
    int pos;
    bool operator==(const ScrollNote&) const = default;
};

class ControlsTest : public ::testing::Test {
  protected:
    ControlsTest();
    ~ControlsTest() override;
    void SetUp() override;
    void TearDown() override;

    HWND parent() const { return m_parent; }
    // A visible child control of the parent, with the dialog font.
    HWND make(const char* cls, const char* text, DWORD style, int width, int height, int id = 10);

    // The scroll messages received since the last call.
    std::vector<ScrollNote> take_scroll_notes();

    // The notifications received since the last call, and of one kind.
    std::vector<Notification> take_notes();
    int count(UINT code);

    // Keyboard input as the session's input would deliver it to the focused control.
    void type(HWND hwnd, const std::string& chars);
    void key(HWND hwnd, int vk);
    void key_with(int modifier, HWND hwnd, int vk);
    // Mouse input in the control's client coordinates.
    void press(HWND hwnd, int x, int y);
    void move(HWND hwnd, int x, int y);
    void release(HWND hwnd, int x, int y);
    void double_click(HWND hwnd, int x, int y);

    std::string text_of(HWND hwnd);
    std::pair<int, int> selection(HWND hwnd);

  private:
    struct Session;
    std::unique_ptr<Session> m_session;
    HWND m_parent = 0;
    HFONT m_font = 0;
};

} // namespace controls::testing
