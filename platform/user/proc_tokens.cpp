// Procedure tokens, and the procedure instances of the Windows calls, which need no thunk
// here: a procedure is called directly.
#include "user/proc_tokens.h"

#include <algorithm>

namespace user {

namespace {

constexpr LONG first_token = 0x7F000000;

} // namespace

LONG ProcTokens::token_of(WNDPROC proc) {
    auto it = std::find(m_procs.begin(), m_procs.end(), proc);
    if (it == m_procs.end()) {
        m_procs.push_back(proc);
        it = m_procs.end() - 1;
    }
    return first_token + static_cast<LONG>(it - m_procs.begin());
}

WNDPROC ProcTokens::proc_of(LONG token) const {
    if (token < first_token)
        return nullptr;
    auto index = static_cast<size_t>(token - first_token);
    return index < m_procs.size() ? m_procs[index] : nullptr;
}

LONG token_of(WNDPROC proc) {
    ProcTokens* tokens = Current<ProcTokens>::find();
    return tokens ? tokens->token_of(proc) : 0;
}

WNDPROC proc_from_token(LONG token) {
    const ProcTokens* tokens = Current<ProcTokens>::find();
    return tokens ? tokens->proc_of(token) : nullptr;
}

} // namespace user

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) {
    return proc;
}

void FreeProcInstance(FARPROC) {}
