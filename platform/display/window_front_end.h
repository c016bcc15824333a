// The session in a desktop window (SDL2): the screen scaled by a whole factor so that it
// stays crisp, the mouse and the keyboard delivered as the session's input events.
#pragma once

#include "user/front_end.h"
#include "user/input_source.h"

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace display {

class WindowFrontEnd final : public user::FrontEnd, public user::InputSource {
  public:
    // Nothing when no display server can be reached; *error then says why.
    static std::unique_ptr<WindowFrontEnd> open(int screen_width, int screen_height,
                                                const std::string& title, std::string* error);
    ~WindowFrontEnd() override;

    bool wants_frame() override;
    void present(const gdi::Surface& frame) override;
    std::optional<user::InputEvent> next_event(user::WaitKind wait) override;

    int scale() const { return m_scale; }

  private:
    struct Sdl;
    WindowFrontEnd(std::unique_ptr<Sdl> sdl, int width, int height, int scale);
    // Turns one SDL event into session input (some give none, some two).
    void translate(const void* sdl_event);

    std::unique_ptr<Sdl> m_sdl;
    int m_width;
    int m_height;
    int m_scale;
    std::chrono::steady_clock::time_point m_last_frame{};
    std::deque<user::InputEvent> m_pending;
    int m_key_awaiting_text = 0; // a printable key whose character comes as text input
    bool m_closed = false;
};

} // namespace display
