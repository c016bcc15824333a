// Write, as far as this system needs it: it shows a document read-only, so that the CD's
// instructions can be read from their Program Manager item.
#include "document_viewer.h"
#include "standins.h"

namespace writer {

int WRITE_WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show) {
    return standins::run_document_viewer({"Write", "Arial"}, instance, command_line, show);
}

} // namespace writer
