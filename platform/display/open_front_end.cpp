#include "display/open_front_end.h"

#include "display/browser_front_end.h"
#include "display/window_front_end.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace display {

namespace {

constexpr const char* kWindowTitle = "Quillex";

bool set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The first executable NAME on PATH, or "".
std::string find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            std::string candidate = folder + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

std::unique_ptr<SessionDisplay> open_browser(int width, int height, std::optional<uint16_t> port,
                                             bool open_desktop_browser, std::string* error,
                                             std::FILE* messages) {
    auto browser = BrowserFrontEnd::open(width, height, port, error);
    if (!browser)
        return nullptr;
    if (messages) {
        std::fprintf(messages, "quillex: the session is at %s\n", browser->address().c_str());
        std::fflush(messages);
    }
    if (open_desktop_browser)
        open_in_desktop_browser(browser->address());
    return browser;
}

} // namespace

bool display_server_named() {
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

bool open_in_desktop_browser(const std::string& address) {
    const std::string program = find_on_path("xdg-open");
    if (program.empty())
        return false;
    // Everything the child needs is made before the fork: the server thread runs already.
    const char* argv[] = {program.c_str(), address.c_str(), nullptr};
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // A grandchild in its own session, away from our terminal, so that a text-mode
        // browser cannot take it and nobody has to wait for it.
        setsid();
        if (fork() != 0)
            _exit(0);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        execv(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return true;
}

std::unique_ptr<SessionDisplay> open_front_end(Mode mode, int width, int height,
                                               std::optional<uint16_t> port, std::string* error,
                                               std::FILE* messages) {
    switch (mode) {
    case Mode::Window: {
        if (!display_server_named()) {
            if (error)
                *error = "no display server (neither DISPLAY nor WAYLAND_DISPLAY is set)";
            return nullptr;
        }
        return WindowFrontEnd::open(width, height, kWindowTitle, error);
    }
    case Mode::Browser:
        return open_browser(width, height, port, false, error, messages);
    case Mode::Auto:
        break;
    }
    if (display_server_named()) {
        std::string why;
        if (auto window = WindowFrontEnd::open(width, height, kWindowTitle, &why))
            return window;
        if (messages)
            std::fprintf(messages, "quillex: no window (%s); using the browser instead\n",
                         why.c_str());
    }
    return open_browser(width, height, port, true, error, messages);
}

} // namespace display
