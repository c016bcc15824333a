// The parts of a session's state are installed as current while the session lives, one
// object of each kind: the Windows calls carry no session, so each reaches the one part it
// works on, and a file's includes say which parts those are.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace user {

template <typename T>
class Current {
  public:
    explicit Current(T& object) : m_previous(s_object) { s_object = &object; }
    ~Current() { s_object = m_previous; }
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;

    // Null outside a session.
    static T* find() { return s_object; }
    // Reaching a part with no session installed is a programming error.
    static T& get() {
        if (!s_object) {
            std::fputs("USER state reached with no session installed\n", stderr);
            std::abort();
        }
        return *s_object;
    }

  private:
    T* m_previous;
    static inline T* s_object = nullptr;
};

} // namespace user
