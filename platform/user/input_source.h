// What drives the session: the next input event from a user or a script, asked for whenever
// the session waits.
#pragma once

#include "win16/types.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace user {

enum class InputKind {
    MouseMove,
    MouseDown, // a press; USER decides whether it makes a double click with the one before
    MouseUp,
    KeyDown,
    KeyUp,
    StartProgram, // run a program file, as WinExec would (command_line)
    SystemClose,  // Close from the active window's system menu
    // The person closed the window the session is shown in: the launcher hands it to Program
    // Manager, whose close asks whether to end Windows; USER itself takes it as SystemClose.
    CloseDisplay,
    EndSession, // nothing more will come: every running program is unwound
};

enum class MouseButton { Left, Right };

namespace modifier {
inline constexpr uint8_t kShift = 0x01;
inline constexpr uint8_t kControl = 0x02;
inline constexpr uint8_t kAlt = 0x04;
} // namespace modifier

struct InputEvent {
    InputKind kind = InputKind::MouseMove;
    // When it happened, in milliseconds on the source's own clock (any start, wrapping at
    // 2^32): only the time between two presses counts, for double clicks.
    DWORD time = 0;
    POINT point{}; // screen coordinates of mouse events
    MouseButton button = MouseButton::Left;
    int virtual_key = 0;   // VK_* of key events
    uint8_t modifiers = 0; // modifier::*, held during this event
    // The cp1252 character a key press produces; 0 lets the session derive it from the key
    // (letters, digits, space, Enter, Tab, Backspace, Escape).
    char character = 0;
    std::string command_line; // StartProgram
};

inline InputEvent mouse_event(InputKind kind, POINT point, uint8_t modifiers = 0, DWORD time = 0) {
    InputEvent e;
    e.kind = kind;
    e.time = time;
    e.point = point;
    e.modifiers = modifiers;
    return e;
}
inline InputEvent key_event(InputKind kind, int virtual_key, uint8_t modifiers = 0,
                            char character = 0) {
    InputEvent e;
    e.kind = kind;
    e.virtual_key = virtual_key;
    e.modifiers = modifiers;
    e.character = character;
    return e;
}

// Why the session asks.
enum class WaitKind {
    Idle, // every queue is empty and the screen painted: an event is needed to go on
    Busy, // a program looks for input without waiting (a PeekMessage pump)
};

// Whose time the session keeps (kernel::SessionClock): a person's at the screen, the host's
// clock; a script's or a test's, a virtual clock that moves only when the session waits.
enum class SessionTime { Host, Virtual };

class InputSource {
  public:
    virtual ~InputSource() = default;
    // At Idle, nothing means the end of the session (as EndSession). At Busy, nothing means
    // no input now; the program goes on working.
    virtual std::optional<InputEvent> next_event(WaitKind wait) = 0;
    // A program waits for a message that only a moment can bring (a timer's, such as the
    // bound of a wait for a partner): an event, or nothing once the moment has come. A
    // script's plain steps wait for an idle point, so the default answers as at a busy point
    // and the session's virtual clock then moves to the moment at once. A source with a person
    // behind it keeps host time and blocks here until the event or the moment.
    virtual std::optional<InputEvent> next_event_before(std::chrono::steady_clock::time_point) {
        return next_event(WaitKind::Busy);
    }
    virtual SessionTime time() const { return SessionTime::Virtual; }
};

} // namespace user
