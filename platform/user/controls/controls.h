// The standard control classes: "button", "static", "edit", "listbox" and "scrollbar".
#pragma once

namespace controls {

// Registers the classes as global classes of the session; the session calls it at start.
void register_classes();

} // namespace controls
