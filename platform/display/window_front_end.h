// The session in a desktop window (SDL2): the screen scaled by a whole factor so that it
// stays crisp, in a window that may be resized (the screen centred at the largest factor
// that fits) or made full screen with Alt+Enter; the mouse and the keyboard delivered as the
// session's input events, the window's close button as the person's request to end, and the
// session's clipboard tied to the desktop's.
#pragma once

#include "display/frame_pacer.h"
#include "display/session_display.h"
#include "gdi/surface.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace display {

class WindowFrontEnd final : public SessionDisplay {
  public:
    // scale: the whole factor at start, 0 for the largest that fits the desktop (up to 4).
    // Nothing when no display server can be reached; *error then says why.
    static std::unique_ptr<WindowFrontEnd> open(int screen_width, int screen_height,
                                                const std::string& title, int scale,
                                                std::string* error);
    ~WindowFrontEnd() override;

    bool wants_frame() override;
    void present(const gdi::Surface& frame) override;
    // SDL's video calls belong to the thread that opened the window.
    bool bound_to_its_thread() const override { return true; }
    std::optional<user::InputEvent> next_event(user::WaitKind wait) override;
    std::optional<user::InputEvent>
    next_event_before(std::chrono::steady_clock::time_point deadline) override;
    void clipboard_changed(const std::string& text) override;
    std::optional<std::string> newer_host_text() override;
    void end_from_outside() override { m_closed_from_outside = true; }

    // The whole factor the screen is shown at now.
    int scale() const;
    bool full_screen() const;
    void toggle_full_screen();
    // SDL's number of the window, for events made up by tests and tools.
    uint32_t window_id() const;
    // What the window shows, at screen size (false when the renderer cannot be read).
    bool read_back(gdi::Surface& out);

  private:
    struct Sdl;
    WindowFrontEnd(std::unique_ptr<Sdl> sdl, int width, int height);
    // Turns one SDL event into session input (some give none, some two).
    void translate(const void* sdl_event);
    void queue(const user::InputEvent& event);
    void redraw();
    // What SDL and the queue hold now, or the end once the window was closed.
    std::optional<user::InputEvent> take_pending();
    // Blocks until an event, or until the deadline when one is given.
    std::optional<user::InputEvent>
    wait_for_event(std::optional<std::chrono::steady_clock::time_point> deadline);

    std::unique_ptr<Sdl> m_sdl;
    int m_width;
    int m_height;
    FramePacer m_pacer;
    std::deque<user::InputEvent> m_pending;
    int m_key_awaiting_text = 0;     // a printable key whose character comes as text input
    int m_swallowed_key = 0;         // pressed for the window itself: its release is not passed on
    size_t m_dropped_characters = 0; // typed, but not in cp1252: each gets a beep
    bool m_closed = false;
    std::atomic<bool> m_closed_from_outside{false}; // seen within one wait's poll
    uint8_t m_modifiers = 0;                        // held at the last event given to the session
    uint16_t m_sdl_modifiers = 0; // SDL's, as the last key event taken reported them
    // The desktop's clipboard text as the session last gave or took it: other text is newer.
    std::string m_clipboard_seen;
};

} // namespace display
