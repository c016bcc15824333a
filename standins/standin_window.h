// What the two windowed stand-ins share: one top-level window of a given class and title
// whose client area shows a few lines of text, and the message loop that runs until it closes.
#pragma once

#include "win16/win16.h"

namespace standins {

struct WindowProgram {
    const char* class_name;
    const char* title;
    const char* const* lines; // shown in the client area, the first one larger
    int line_count;
    int width;
    int height;
    const char* icon; // the name of the program's ICON resource, its class's icon
};

// Runs the program to its end: the exit code of its quit message. A second instance brings
// the first one's window forward and ends at once.
int run_window_program(const WindowProgram& program, HINSTANCE instance, HINSTANCE previous,
                       int show);

} // namespace standins
