// A C library stream over a DOS handle: read-ahead for the line reader, text-mode line end
// translation, end-of-file and error flags. Writes go straight to the handle, so a full disk
// shows at the call that meets it.
#pragma once

#include "win16/dos.h"

#include <array>
#include <cstddef>

namespace dos {

struct FILE {
    int handle = -1;
    bool readable = false;
    bool writable = false;
    bool text = true;
    bool at_end = false;
    bool failed = false;
    bool end_mark = false; // a Ctrl+Z ended a text stream
    std::array<char, 512> buffer{};
    size_t start = 0; // unread read-ahead is buffer[start, end)
    size_t end = 0;
};

} // namespace dos
