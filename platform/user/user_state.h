// The window system's state: windows, classes, queues, focus, caret and cursor. One object
// per session, reached through user::state() while a session is installed.
#pragma once

#include "user/window.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kernel {
class Kernel;
}
namespace gdi {
class Gdi;
}

namespace user {

class Session;

struct QueuedMessage {
    MSG msg{};
    uint64_t sequence = 0; // posting order across all queues
};

struct TaskQueue {
    std::deque<QueuedMessage> posted;
    bool quit = false;
    int exit_code = 0;
};

struct Caret {
    HWND owner = 0;
    int width = 0;
    int height = 0;
    POINT pos{};
    int hide_count = 1; // a new caret is hidden until ShowCaret
};

enum class SystemCursor : HCURSOR { None = 0, Arrow = 1, Wait = 2, IBeam = 3 };

struct Menu {
    struct Item {
        UINT flags = 0;
        UINT id = 0;
        std::string text;
        HMENU popup = 0;
    };
    std::vector<Item> items;
};

struct Accelerators {
    struct Entry {
        uint8_t flags = 0;
        uint16_t key = 0;
        uint16_t command = 0;
    };
    std::vector<Entry> entries;
};

struct IconPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, alpha 0 or 0xFF
};

struct UserState {
    Session* session = nullptr;
    kernel::Kernel* kernel = nullptr;
    gdi::Gdi* gdi = nullptr;

    std::map<HWND, std::unique_ptr<Window>> windows;
    std::vector<HWND> top_levels; // z-order, top first
    HWND desktop = 0;             // the screen as a window: measured, never drawn or searched
    std::vector<std::unique_ptr<WindowClass>> classes;
    HWND next_handle = 0x0100;

    std::map<HINSTANCE, TaskQueue> queues; // by task instance (0: outside any task)
    uint64_t next_sequence = 1;
    int send_depth = 0;
    uint64_t dde_acks_sent = 0; // tells a DDE initiate broadcast whether anyone answered
    MSG last_message{};

    HWND focus = 0;
    HWND active = 0;
    HWND capture = 0;
    Caret caret;
    UINT caret_blink = 500;

    HCURSOR cursor = static_cast<HCURSOR>(SystemCursor::Arrow);
    int cursor_show_count = 0;
    POINT mouse{};
    std::array<uint8_t, 256> keys{}; // bit 7 down, bit 0 toggled

    std::map<HMENU, Menu> menus;
    HMENU next_menu = 0x0100;
    std::map<HACCEL, Accelerators> accelerators;
    HACCEL next_accel = 0x0100;
    std::map<HICON, IconPicture> icons; // a program's icons; the system's are below 0x0100
    HICON next_icon = 0x0100;
    std::vector<WNDPROC> proc_tokens;
    std::vector<DLGPROC> dlgproc_tokens;

    bool ending = false;
    bool ended_by_user = false; // the user ended Windows from the shell, programs running
};

// The current session's state; calling it with none installed is a programming error.
UserState& state();
bool has_state();

// Installs a state as the current one for the scope's lifetime, restoring the previous.
class UserScope {
  public:
    explicit UserScope(UserState& state);
    ~UserScope();
    UserScope(const UserScope&) = delete;
    UserScope& operator=(const UserScope&) = delete;

  private:
    UserState* m_previous;
};

// Thrown from the waits of every running program once the session ends, so that nested
// loops unwind to the launcher; nothing else crosses the program-facing interface.
struct SessionEnded {};

} // namespace user
