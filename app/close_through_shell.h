// Closing the window a session is shown in is the person asking to end the session: while
// Program Manager runs the request goes to it, and its close asks whether to end Windows, as
// Exit Windows does; without it USER closes the active window, as its system menu's Close.
#pragma once

#include "user/input_source.h"

namespace launcher {

class CloseThroughShell final : public user::InputSource {
  public:
    explicit CloseThroughShell(user::InputSource& inner) : m_inner(inner) {}

    std::optional<user::InputEvent> next_event(user::WaitKind wait) override {
        return route(m_inner.next_event(wait));
    }
    std::optional<user::InputEvent>
    next_event_before(std::chrono::steady_clock::time_point deadline) override {
        return route(m_inner.next_event_before(deadline));
    }
    user::SessionTime time() const override { return m_inner.time(); }

  private:
    std::optional<user::InputEvent> route(std::optional<user::InputEvent> event);

    user::InputSource& m_inner;
};

} // namespace launcher
