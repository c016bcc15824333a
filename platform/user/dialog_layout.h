// A dialog ready to be made: the template's sizes turned into pixels with the dialog font's
// base units. Message boxes build one directly.
#pragma once

#include "win16/user.h"

#include <memory>
#include <string>
#include <vector>

namespace rc {
struct DialogTemplate;
}

namespace user {

struct DialogState;

struct DialogLayout {
    struct Control {
        std::string class_name;
        std::string text;
        UINT id = 0;
        DWORD style = 0;
        RECT rect{}; // in the dialog's client area
    };
    std::string caption;
    std::string class_name; // empty: the dialog manager's own
    DWORD style = 0;
    RECT client{};  // where the client area lies: in the owner's client area, or on the screen
    HFONT font = 0; // 0: the system font
    bool owns_font = false;
    int base_x = 0;
    int base_y = 0;
    std::vector<Control> controls;
};

// Dialog units to pixels with the template's font (made here when it names one).
DialogLayout layout_from_template(const rc::DialogTemplate& dialog);

enum class DialogKind { Modeless, Modal, MessageBox };

// Makes the dialog and its controls and sends WM_INITDIALOG; shows it when it is modal or has
// WS_VISIBLE. 0 when it cannot be made. resource: what the trace and scripts see (0: none).
// prepared: a state filled in beforehand (a message box's), else a fresh one.
HWND create_dialog_window(HINSTANCE instance, const DialogLayout& layout, int resource,
                          const char* resource_name, HWND owner, DLGPROC proc, LPARAM param,
                          DialogKind kind, std::shared_ptr<DialogState> prepared = nullptr);

// Runs the modal loop of a dialog made with DialogKind::Modal or MessageBox; the owner given
// has been disabled by the caller. Answers the EndDialog result.
int run_modal_loop(HWND dialog);

// Focuses a dialog control as the keyboard interface does: an edit gets its text selected.
void focus_dialog_control(HWND control);

} // namespace user
