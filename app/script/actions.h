// What a user does for each action step, as input events: mouse presses at a control's centre
// or on a list item, key presses for each character. Nothing here calls a control directly.
#pragma once

#include "app/script/step.h"

#include "user/input_source.h"

#include <string>
#include <string_view>
#include <vector>

namespace script {

struct PlannedInput {
    // Their times count from the moment the step is taken, at a person's pace.
    std::vector<user::InputEvent> events;
    // The step is not done after these events: it looks again at the next wait (a list box
    // scrolled one line towards the item it needs).
    bool again = false;
    std::string error; // the step cannot be carried out; events are then empty
};

// The input for an action on the active window. Screenshot and the expectations are not input
// and answer an error here.
PlannedInput plan_input(const Action& action);

// Key presses (down and up) that type a cp1252 text into the control with the focus.
std::vector<user::InputEvent> typing(std::string_view cp1252_text);

} // namespace script
