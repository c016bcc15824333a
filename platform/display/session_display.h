// What the launcher shows a session on: a front-end that also delivers the user's input, so
// that the window and the browser page are interchangeable for it.
#pragma once

#include "user/front_end.h"
#include "user/input_source.h"

#include <string>

namespace display {

// A person sits at a display, so the session keeps the host's time.
class SessionDisplay : public user::FrontEnd, public user::InputSource {
  public:
    user::SessionTime time() const override { return user::SessionTime::Host; }
    // The session is over, and quillex ends with status; summary (UTF-8) says why, for a page
    // still open to show instead of the screen it can no longer drive.
    virtual void mark_ended(int /*status*/, const std::string& /*summary*/) {}
    // Where a user reaches the session ("http://127.0.0.1:PORT/?token=..."); empty for a
    // window.
    virtual std::string address() const { return {}; }
    // From any thread: the session is closed from outside (a signal). The wait under way, if
    // any, and every one after it answer at once, so that the session notices and unwinds.
    virtual void end_from_outside() {}
};

} // namespace display
