// How the browser page's server shares its connections out, so that nobody without the token
// can crowd the page out: connections that have not yet shown the token are held to a number
// of their own, and when one more comes the oldest of them goes; a connection that has shown
// it is counted apart, and so is every page's socket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>

namespace display {

class ConnectionBudget {
  public:
    using Id = uint64_t; // in the order the connections came

    struct Limits {
        size_t unverified; // connections that have not shown the token (yet)
        size_t verified;   // connections that have
    };
    explicit ConnectionBudget(Limits limits) : m_limits(limits) {}

    // A new connection, unverified; the connection to close to make room for it, if any (the
    // oldest unverified one, which may be this one only when the limit is 0).
    std::optional<Id> admit(Id id);
    // The connection showed the token; false when the verified ones are at their limit (it
    // stays unverified, and should be answered and closed).
    bool verify(Id id);
    void release(Id id);

    bool verified(Id id) const { return m_verified.count(id) != 0; }
    size_t unverified_count() const { return m_unverified.size(); }
    size_t verified_count() const { return m_verified.size(); }

  private:
    Limits m_limits;
    std::set<Id> m_unverified;
    std::set<Id> m_verified;
};

} // namespace display
