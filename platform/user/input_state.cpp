/*
 * Updates the shared input state: key bits as keys go down and up, and the handles cleared when
 * their window goes.
 */
#include "user/input_state.h"

namespace user {

void InputState::set_key(int virtual_key, bool down) {
    uint8_t& key = keys[static_cast<size_t>(virtual_key & 0xFF)];
    // Only a fresh press flips the toggle bit: 0x00 becomes 0x81, and a repeat leaves it 0x81.
    if (down && !(key & 0x80))
        key ^= 1;
    key = static_cast<uint8_t>(down ? (key | 0x80) : (key & ~0x80));
}

void InputState::forget(HWND hwnd) {
    if (capture == hwnd)
        capture = 0;
    if (caret.owner == hwnd)
        caret = Caret{};
    if (focus == hwnd)
        focus = 0;
    if (active == hwnd)
        active = 0;
}

} // namespace user
