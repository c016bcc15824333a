// Registration of the standard control classes.
#include "user/controls/controls.h"

#include <win16/user.h>

#include "user/controls/control_procs.h"
#include "user/controls/control_state.h"

namespace controls {

namespace {

struct ClassEntry {
    const char* name;
    WNDPROC (*proc)();
    UINT style;
    LPCSTR cursor;
};

// Double clicks matter to edits (select a word) and lists (LBN_DBLCLK); a button takes a
// double click as a second press.
const ClassEntry class_table[] = {
    {"button", button_window_proc, CS_GLOBALCLASS | CS_DBLCLKS, IDC_ARROW},
    {"static", static_window_proc, CS_GLOBALCLASS, IDC_ARROW},
    {"edit", edit_window_proc, CS_GLOBALCLASS | CS_DBLCLKS, IDC_IBEAM},
    {"listbox", listbox_window_proc, CS_GLOBALCLASS | CS_DBLCLKS, IDC_ARROW},
    {"scrollbar", scrollbar_window_proc, CS_GLOBALCLASS, IDC_ARROW},
};

} // namespace

void register_classes() {
    for (const ClassEntry& entry : class_table) {
        WNDCLASS wc{};
        wc.style = entry.style;
        wc.lpfnWndProc = entry.proc();
        wc.cbWndExtra = state_words_size;
        wc.hInstance = 0;
        wc.hCursor = LoadCursor(0, entry.cursor);
        wc.hbrBackground = 0;
        wc.lpszClassName = entry.name;
        RegisterClass(&wc);
    }
}

} // namespace controls
