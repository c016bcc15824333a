#include "app/close_through_shell.h"

#include "shell/progman.h"

#include <win16/win16.h>

namespace launcher {

std::optional<user::InputEvent> CloseThroughShell::route(std::optional<user::InputEvent> event) {
    if (!event || event->kind != user::InputKind::CloseDisplay)
        return event;
    const HWND shell = progman::main_window();
    if (!shell)
        return event;
    // A disabled Program Manager is asking already (or showing another box): a second close
    // must not stack a second question on the first.
    if (IsWindowEnabled(shell))
        PostMessage(shell, WM_CLOSE, 0, 0);
    POINT mouse{};
    GetCursorPos(&mouse);
    return user::mouse_event(user::InputKind::MouseMove, mouse, event->modifiers);
}

} // namespace launcher
