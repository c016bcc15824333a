// The input of a session that may be closed from outside: once the watch has seen a signal,
// every wait, idle or busy, answers EndSession, so that the programs unwind as at a session's
// end.
#pragma once

#include "app/signal_watch.h"
#include "user/input_source.h"

namespace launcher {

class InterruptibleInput final : public user::InputSource {
  public:
    InterruptibleInput(user::InputSource& inner, const SignalWatch& watch)
        : m_inner(inner), m_watch(watch) {}

    std::optional<user::InputEvent> next_event(user::WaitKind wait) override {
        if (m_watch.closed())
            return end();
        return checked(m_inner.next_event(wait));
    }
    std::optional<user::InputEvent>
    next_event_before(std::chrono::steady_clock::time_point deadline) override {
        if (m_watch.closed())
            return end();
        return checked(m_inner.next_event_before(deadline));
    }
    user::SessionTime time() const override { return m_inner.time(); }

  private:
    static user::InputEvent end() {
        user::InputEvent event;
        event.kind = user::InputKind::EndSession;
        return event;
    }
    // What came while the signal did is dropped: the session ends without it.
    std::optional<user::InputEvent> checked(std::optional<user::InputEvent> event) const {
        if (m_watch.closed())
            return end();
        return event;
    }

    user::InputSource& m_inner;
    const SignalWatch& m_watch;
};

} // namespace launcher
