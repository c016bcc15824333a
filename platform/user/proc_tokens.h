// Window and dialog procedures as programs see them through GetWindowLong (GWL_WNDPROC,
// DWL_DLGPROC): a LONG cannot hold a host pointer, so a program is given a token that stands
// for the procedure and is turned back into it wherever a program hands one in.
#pragma once

#include "user/current.h"
#include "win16/user.h"

#include <vector>

namespace user {

class ProcTokens {
  public:
    LONG token_of(WNDPROC proc);
    // Null for a value that is no token.
    WNDPROC proc_of(LONG token) const;

  private:
    std::vector<WNDPROC> m_procs;
};

// The current session's tokens; outside a session there are none.
LONG token_of(WNDPROC proc);
WNDPROC proc_from_token(LONG token);

} // namespace user
