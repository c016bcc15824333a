// ExitWindows: a program ends the session, once every window has agreed.
#include "win16/user.h"

#include "user/user_state.h"

#include <vector>

BOOL ExitWindows(DWORD, UINT) {
    if (!user::has_state())
        return FALSE;
    const std::vector<HWND> tops = user::state().top_levels;
    std::vector<HWND> agreed;
    for (HWND h : tops) {
        if (!IsWindow(h))
            continue;
        if (!SendMessage(h, WM_QUERYENDSESSION, 0, 0)) {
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
    user::UserState& s = user::state();
    s.ending = true;
    s.ended_by_user = true;
    throw user::SessionEnded{};
}
