// The catalogue's purchasing program, as far as this system sees it: its window, which the
// maintenance utility looks for before it runs.
#include "standin_window.h"
#include "standins.h"

namespace qlx {

namespace {

const char* const lines[] = {
    "Korvu Purchaser",
    ("Choose typefaces from the catalogue on the CD, add them to your order and unlock them "
     "with the code you receive."),
    "This window stands in for the catalogue's own program. Close it to go on.",
};

const standins::WindowProgram program = {
    "KorvuPurchaser", "Korvu Purchaser", lines, 3, 420, 260, "PurchaserIcon",
};

} // namespace

int QLX_WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int show) {
    return standins::run_window_program(program, instance, previous, show);
}

} // namespace qlx
