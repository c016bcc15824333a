// The catalogue's type browser: a frame window of the class the maintenance utility looks
// for, whatever its title.
#include "standin_window.h"
#include "standins.h"

namespace browser {

namespace {

const char* const lines[] = {
    "Korvu Type Browser",
    "AaBbCcDdEeFfGg 0123456789",
    "The quick brown fox jumps over the lazy dog.",
    "This window stands in for the catalogue's type browser. Close it to go on.",
};

const standins::WindowProgram program = {
    "brframe", "Korvu Type Browser", lines, 4, 440, 280, "BrowserIcon",
};

} // namespace

int BROWSER_WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int show) {
    return standins::run_window_program(program, instance, previous, show);
}

} // namespace browser
