/*
 * Holds the registered window classes and looks them up by name, without regard to case, and by
 * instance. own builds on find but turns down a class that belongs to another instance.
 */
#include "user/class_table.h"

#include "kernel/ansi_text.h"

#include <algorithm>

namespace user {

WindowClass* ClassTable::find(std::string_view name, HINSTANCE instance) const {
    WindowClass* any = nullptr;
    for (const auto& cls : m_classes) {
        if (!kernel::ansi_equal_nocase(cls->name, name))
            continue;
        if (cls->instance == instance)
            return cls.get();
        // The first class of that name is kept as a fallback; an exact instance match later in the
        // list still wins.
        if (!any)
            any = cls.get();
    }
    return any;
}

WindowClass* ClassTable::own(std::string_view name, HINSTANCE instance) const {
    WindowClass* found = find(name, instance);
    return found && found->instance == instance ? found : nullptr;
}

ATOM ClassTable::add(std::unique_ptr<WindowClass> cls) {
    m_classes.push_back(std::move(cls));
    return static_cast<ATOM>(0xC000 + m_classes.size());
}

void ClassTable::remove(const WindowClass* cls) {
    // Erasing the entry destroys the class, so pointers to it from find or own end here.
    m_classes.erase(std::remove_if(m_classes.begin(), m_classes.end(),
                                   [&](const auto& c) { return c.get() == cls; }),
                    m_classes.end());
}

} // namespace user
