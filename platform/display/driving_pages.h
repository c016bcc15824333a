// Which of the open pages drives the session: the first to open drives; any other shows the
// screen and may take over, and the page it took over from is told so. A driving page that
// closes leaves nobody driving until a page opens or takes over, so that a reload of the
// driving page drives again, however many others watch.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace display {

class DrivingPages {
  public:
    using Id = uint64_t;

    enum class Role {
        Driving,   // its input reaches the session
        Watching,  // opened while another drove (or drives no more): shows the screen only
        TakenOver, // drove until another page took over
    };

    Role open(Id page);
    // The page drives from now on; the one that drove before, if another.
    std::optional<Id> take_over(Id page);
    void close(Id page);

    std::optional<Id> driver() const { return m_driver; }
    bool drives(Id page) const { return m_driver == page; }
    // Watching for a page that is not open.
    Role role(Id page) const;

  private:
    std::map<Id, Role> m_pages;
    std::optional<Id> m_driver;
};

} // namespace display
