// ExitWindows: a program ends the session, once every window has agreed.
#include "win16/user.h"

#include "user/session_end.h"
#include "user/window_tree.h"

#include <vector>

BOOL ExitWindows(DWORD, UINT) {
    if (!user::Current<user::WindowTree>::find())
        return FALSE;
    // Handlers run by SendMessage may destroy windows, so each handle in this list is tested again
    // before use.
    const std::vector<HWND> tops = user::window_tree().z_order();
    std::vector<HWND> agreed;
    for (HWND h : tops) {
        if (!IsWindow(h))
            continue;
        if (!SendMessage(h, WM_QUERYENDSESSION, 0, 0)) {
            // Only windows that already agreed hear of the cancellation; the one that refused does
            // not.
            for (HWND a : agreed)
                if (IsWindow(a))
                    SendMessage(a, WM_ENDSESSION, FALSE, 0);
            return FALSE;
        }
        agreed.push_back(h);
    }
    for (HWND a : agreed)
        if (IsWindow(a))
            SendMessage(a, WM_ENDSESSION, TRUE, 0);
    user::end_session_by_user();
    // Success leaves by exception, so the caller never gets TRUE back.
    throw user::SessionEnded{};
}
