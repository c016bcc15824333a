// Where input goes and what it leaves behind: the keyboard focus, the active window, the mouse
// capture, the caret, the keys held down, the mouse and the cursor shown there, and the last
// press that a double click pairs with.
#pragma once

#include "user/current.h"
#include "user/double_clicks.h"
#include "win16/user.h"

#include <array>
#include <cstdint>

namespace user {

struct Caret {
    HWND owner = 0;
    int width = 0;
    int height = 0;
    POINT pos{};
    int hide_count = 1; // a new caret is hidden until ShowCaret
};

// The system's cursors, by the small handles LoadCursor gives them.
enum class SystemCursor : HCURSOR {
    None = 0,
    Arrow = 1,
    Wait = 2,
    IBeam = 3,
    SizeNS = 4,
    SizeWE = 5,
    SizeNWSE = 6,
    SizeNESW = 7,
    SizeAll = 8,
    Cross = 9,
};

struct InputState {
    HWND focus = 0;
    HWND active = 0;
    HWND capture = 0;

    Caret caret;
    UINT caret_blink = 500;

    std::array<uint8_t, 256> keys{}; // bit 7 down, bit 0 toggled
    POINT mouse{};
    HCURSOR cursor = static_cast<HCURSOR>(SystemCursor::Arrow);
    int cursor_show_count = 0;

    DoubleClicks clicks;
    DoubleClickSettings double_click;
    // Alt or F10 held with no other key pressed since it went down: its release enters the
    // menu bar.
    int lone_key = 0;

    bool key_down(int virtual_key) const { return (keys[virtual_key & 0xFF] & 0x80) != 0; }
    void set_key(int virtual_key, bool down);
    // A window goes: nothing here may name it any longer.
    void forget(HWND hwnd);
};

inline InputState& input_state() {
    return Current<InputState>::get();
}

} // namespace user
