/*
 * Keeps a role for each open page beside the id of the one that drives; opening, taking over and
 * closing change the two together, so that at most one page is Driving.
 */
#include "display/driving_pages.h"

namespace display {

DrivingPages::Role DrivingPages::open(Id page) {
    const Role role = m_driver ? Role::Watching : Role::Driving;
    if (!m_driver)
        m_driver = page;
    m_pages[page] = role;
    return role;
}

std::optional<DrivingPages::Id> DrivingPages::take_over(Id page) {
    auto found = m_pages.find(page);
    if (found == m_pages.end() || m_driver == page)
        return std::nullopt;
    const std::optional<Id> before = m_driver;
    // Once the driver has closed there is nobody to demote, and the caller gets an empty result.
    if (before)
        m_pages[*before] = Role::TakenOver;
    found->second = Role::Driving;
    m_driver = page;
    return before;
}

void DrivingPages::close(Id page) {
    m_pages.erase(page);
    // A closing page that did not drive leaves the other roles as they were.
    if (m_driver != page)
        return;
    m_driver.reset();
    // Taken over by a page that is gone now: as good as any other that watches.
    for (auto& [id, role] : m_pages)
        role = Role::Watching;
}

DrivingPages::Role DrivingPages::role(Id page) const {
    auto found = m_pages.find(page);
    return found == m_pages.end() ? Role::Watching : found->second;
}

} // namespace display
