// The end of the session. Once it is asked for, every wait of every running program throws
// SessionEnded, so that their nested loops unwind to the launcher.
#pragma once

#include "user/current.h"

namespace user {

struct SessionEnd {
    bool ending = false;
    bool by_user = false; // the user ended Windows from the shell, programs running

    void throw_if_ending() const;
};

inline SessionEnd& session_end() {
    return Current<SessionEnd>::get();
}

// Ends the session as the user's choice (closing Program Manager with programs running).
void end_session_by_user();

// Thrown from the waits of every running program once the session ends; nothing else crosses
// the program-facing interface.
struct SessionEnded {};

inline void SessionEnd::throw_if_ending() const {
    if (ending)
        throw SessionEnded{};
}

} // namespace user
