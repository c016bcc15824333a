// Picks and opens what the launcher shows a session on, for `--display auto|window|browser`.
#pragma once

#include "display/session_display.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace display {

enum class Mode {
    Auto,    // a window where a display server answers, else the browser page
    Window,  // an SDL window; fails without a display server
    Browser, // the page on 127.0.0.1
};

struct DisplayOptions {
    std::optional<uint16_t> port; // the browser page's; none: any free one
    int scale = 0;                // the window's whole factor at start; 0: the largest that fits
};

// Nothing on failure, with *error saying why. The browser's address goes to messages
// (standard error by default); with Auto it is also handed to xdg-open, where there is one.
std::unique_ptr<SessionDisplay> open_front_end(Mode mode, int screen_width, int screen_height,
                                               const DisplayOptions& options, std::string* error,
                                               std::FILE* messages = stderr);

// Whether a display server is named in the environment (DISPLAY or WAYLAND_DISPLAY).
bool display_server_named();

// Starts xdg-open on address, detached and silent; false when there is no xdg-open.
bool open_in_desktop_browser(const std::string& address);

// Removes the private page that led xdg-open's browser to the address, for a process that
// must end without running its exit handlers; it goes at the normal end by itself.
void remove_redirect_page();

} // namespace display
