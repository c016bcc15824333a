// Notepad, as far as this system needs it: it shows a text file read-only.
#include "document_viewer.h"
#include "standins.h"

namespace notepad {

int NOTEPAD_WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show) {
    return standins::run_document_viewer({"Notepad", nullptr}, instance, command_line, show);
}

} // namespace notepad
