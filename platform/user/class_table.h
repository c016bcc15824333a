// The registered window classes. A name may be registered once per instance; a lookup finds
// the caller's own class before another instance's, so a program's class of a system name
// wins for its windows.
#pragma once

#include "user/current.h"
#include "user/window.h"

#include <memory>
#include <string_view>
#include <vector>

namespace user {

class ClassTable {
  public:
    // By name (case-blind, cp1252), the instance's own first; null when none has it.
    WindowClass* find(std::string_view name, HINSTANCE instance) const;
    // The instance's own class of that name, null when it registered none.
    WindowClass* own(std::string_view name, HINSTANCE instance) const;
    // The class's atom: non-zero, and not shared with the atom table.
    ATOM add(std::unique_ptr<WindowClass> cls);
    void remove(const WindowClass* cls);

  private:
    std::vector<std::unique_ptr<WindowClass>> m_classes;
};

inline ClassTable& class_table() {
    return Current<ClassTable>::get();
}

} // namespace user
