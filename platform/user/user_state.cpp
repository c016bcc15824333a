/*
 * Holds the pointer to the current UserState. Each UserScope puts back the pointer it found, so
 * nested scopes must end in reverse order.
 */
#include "user/user_state.h"

#include <cstdio>
#include <cstdlib>

namespace user {

namespace {
UserState* g_current = nullptr;
} // namespace

UserState& state() {
    if (!g_current) {
        std::fputs("user::state() called with no session installed\n", stderr);
        std::abort();
    }
    return *g_current;
}

bool has_state() {
    return g_current != nullptr;
}

UserScope::UserScope(UserState& state) : m_previous(g_current) {
    g_current = &state;
}

UserScope::~UserScope() {
    g_current = m_previous;
}

} // namespace user
