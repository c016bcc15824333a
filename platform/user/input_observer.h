// Who may watch the input a session takes: told of each event where it is delivered, before
// USER routes it, so that what it reads of the screen is what the event will land on.
#pragma once

#include "user/input_source.h"

namespace user {

class InputObserver {
  public:
    virtual ~InputObserver() = default;
    // An event about to be routed. wait is Busy when a program was working and looked for
    // input without waiting (a PeekMessage pump, or a wait bounded by a timer), Idle when every
    // program waited for it.
    virtual void input_arrives(const InputEvent& event, WaitKind wait) = 0;
};

} // namespace user
