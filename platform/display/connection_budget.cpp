/*
 * Keeps connection ids in two sets: admit enters one as unverified, verify moves it across, and
 * release drops it from either.
 */
#include "display/connection_budget.h"

namespace display {

std::optional<ConnectionBudget::Id> ConnectionBudget::admit(Id id) {
    m_unverified.insert(id);
    if (m_unverified.size() <= m_limits.unverified)
        return std::nullopt;
    // The set is sorted, so its first id came earliest: with a limit of 2, admitting 7 after 3 and
    // 5 returns 3.
    const Id oldest = *m_unverified.begin();
    m_unverified.erase(m_unverified.begin());
    return oldest;
}

bool ConnectionBudget::verify(Id id) {
    if (m_verified.count(id))
        return true;
    if (m_verified.size() >= m_limits.verified)
        return false;
    m_unverified.erase(id);
    m_verified.insert(id);
    return true;
}

void ConnectionBudget::release(Id id) {
    m_unverified.erase(id);
    m_verified.erase(id);
}

} // namespace display
