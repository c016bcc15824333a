// The window procedures of the standard control classes, for their registration.
#pragma once

#include <win16/types.h>

namespace controls {

WNDPROC button_window_proc();
WNDPROC static_window_proc();
WNDPROC edit_window_proc();
WNDPROC listbox_window_proc();
WNDPROC scrollbar_window_proc();

} // namespace controls
