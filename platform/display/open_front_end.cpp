#include "display/open_front_end.h"

#include "display/browser_front_end.h"
#include "display/window_front_end.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <mutex>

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

// A folder of this process's own, removed with what it holds when the process ends, or
// earlier when it must end at once.
class PrivateFolder {
  public:
    ~PrivateFolder() { remove(); }
    void remove() {
        std::lock_guard lock(m_mutex);
        if (!m_path.empty()) {
            ::unlink((m_path + "/session.html").c_str());
            ::rmdir(m_path.c_str());
            m_path.clear();
        }
    }
    std::string path() {
        std::lock_guard lock(m_mutex);
        if (m_path.empty()) {
            const char* runtime = std::getenv("XDG_RUNTIME_DIR");
            const char* tmp = std::getenv("TMPDIR");
            std::string base = runtime && *runtime ? runtime : tmp && *tmp ? tmp : "/tmp";
            std::string pattern = base + "/quillex-XXXXXX";
            if (::mkdtemp(pattern.data()))
                m_path = pattern; // mkdtemp makes it 0700
        }
        return m_path;
    }

  private:
    std::mutex m_mutex;
    std::string m_path;
};

PrivateFolder& private_folder() {
    static PrivateFolder folder;
    return folder;
}

// The file:// address of a page, readable by this user alone, that goes on to address.
std::string private_redirect_page(const std::string& address) {
    const std::string folder = private_folder().path();
    if (folder.empty())
        return {};
    const std::string file = folder + "/session.html";
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    const std::string html = "<!doctype html><meta charset=\"utf-8\"><title>Quillex</title>"
                             "<meta http-equiv=\"refresh\" content=\"0;url=" +
                             address + "\"><a href=\"" + address + "\">Open the session</a>\n";
    const bool written = ::write(fd, html.data(), html.size()) == static_cast<ssize_t>(html.size());
    ::close(fd);
    return written ? "file://" + file : std::string();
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

void remove_redirect_page() {
    private_folder().remove();
}

bool display_server_named() {
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

bool open_in_desktop_browser(const std::string& address) {
    const std::string program = find_on_path("xdg-open");
    if (program.empty())
        return false;
    // The address carries the session's token, and a command line is anyone's to read: the
    // browser is handed a page only this user can read, which leads on to the address.
    const std::string page = private_redirect_page(address);
    if (page.empty())
        return false;
    // Everything the child needs is made before the fork: the server thread runs already.
    const char* argv[] = {program.c_str(), page.c_str(), nullptr};
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // A grandchild in its own session, away from our terminal, so that a text-mode
        // browser cannot take it and nobody has to wait for it.
        setsid();
        if (fork() != 0)
            _exit(0);
        // The launcher blocks the signals that close a session; the browser must not inherit
        // that.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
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
                                               const DisplayOptions& options, std::string* error,
                                               std::FILE* messages) {
    const std::optional<uint16_t> port = options.port;
    switch (mode) {
    case Mode::Window: {
        if (!display_server_named()) {
            if (error)
                *error = "no display server (neither DISPLAY nor WAYLAND_DISPLAY is set)";
            return nullptr;
        }
        return WindowFrontEnd::open(width, height, kWindowTitle, options.scale, error);
    }
    case Mode::Browser:
        return open_browser(width, height, port, false, error, messages);
    case Mode::Auto:
        break;
    }
    if (display_server_named()) {
        std::string why;
        if (auto window = WindowFrontEnd::open(width, height, kWindowTitle, options.scale, &why))
            return window;
        if (messages)
            std::fprintf(messages, "quillex: no window (%s); using the browser instead\n",
                         why.c_str());
    }
    return open_browser(width, height, port, true, error, messages);
}

} // namespace display
