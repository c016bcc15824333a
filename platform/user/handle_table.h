// Objects that programs hold by a 16-bit handle (menus, accelerator tables, icons), numbered
// from 0x0100 so that the system's own handles below it never clash with them.
#pragma once

#include "win16/types.h"

#include <map>

namespace user {

template <typename T>
class HandleTable {
  public:
    WORD add(T object) {
        const WORD handle = m_next++;
        m_objects[handle] = std::move(object);
        return handle;
    }
    T* find(WORD handle) {
        auto it = m_objects.find(handle);
        return it == m_objects.end() ? nullptr : &it->second;
    }
    bool erase(WORD handle) { return m_objects.erase(handle) != 0; }

  private:
    std::map<WORD, T> m_objects;
    WORD m_next = 0x0100;
};

} // namespace user
