// What USER's own modal loops show while they run, for the painting and the composing that go
// on meanwhile: the menus open on the screen, the outline of a window being moved or sized,
// and a caption button held down.
#pragma once

#include "gdi/style_painter.h"
#include "user/current.h"
#include "win16/types.h"

namespace user {

class MenuTracker;

struct Tracking {
    MenuTracker* menu = nullptr; // the menu loop that runs, null when none does

    // A move or a size: the outline where the window would go, on the screen, drawn only
    // inside clip (the parent's client area for a child window).
    bool outline_shown = false;
    RECT outline{};
    RECT outline_clip{};

    HWND pressed_window = 0; // a caption button held down, and which
    gdi::CaptionButton pressed = gdi::CaptionButton::None;
};

inline Tracking& tracking() {
    return Current<Tracking>::get();
}

} // namespace user
