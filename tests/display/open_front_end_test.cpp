// Which front-end `--display` gives, with and without a display server.
#include "display/open_front_end.h"
#include "display/window_front_end.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace {

using display::Mode;
using display_test::ScopedEnv;

// Everything written to a temporary file, read back.
std::string contents(std::FILE* file) {
    // The text may still sit in the stream's buffer. The rewind then lets the same stream turn
    // from writing to reading, which needs a reposition in between.
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[256];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    return text;
}

// The environment is changed before each test body runs and the messages go to a temporary file,
// so a test can compare exactly what was printed. A test that needs a display or an opener sets
// its own DISPLAY or PATH over these.
class OpenFrontEnd : public ::testing::Test {
  protected:
    // No display server, and no xdg-open to find: a test must not start a browser.
    ScopedEnv m_display{"DISPLAY", nullptr};
    ScopedEnv m_wayland{"WAYLAND_DISPLAY", nullptr};
    ScopedEnv m_path{"PATH", "/nonexistent"};
    std::FILE* m_messages = std::tmpfile();
    void TearDown() override { std::fclose(m_messages); }
};

TEST_F(OpenFrontEnd, BrowserPrintsItsAddress) {
    std::string error;
    auto shown = display::open_front_end(Mode::Browser, 640, 480, {}, &error, m_messages);
    ASSERT_NE(shown, nullptr) << error;
    ASSERT_NE(shown->address(), "");
    EXPECT_EQ(contents(m_messages), "quillex: the session is at " + shown->address() + "\n");
}

TEST_F(OpenFrontEnd, AutoWithoutADisplayServerIsTheBrowser) {
    std::string error;
    auto shown = display::open_front_end(Mode::Auto, 640, 480, {}, &error, m_messages);
    ASSERT_NE(shown, nullptr) << error;
    // rfind from position 0 can match only at the start, so this is a prefix test; the port after
    // it varies.
    EXPECT_EQ(shown->address().rfind("http://127.0.0.1:", 0), 0u) << shown->address();
    EXPECT_NE(contents(m_messages).find(shown->address()), std::string::npos);
    EXPECT_FALSE(display::open_in_desktop_browser(shown->address())) << "no xdg-open: no start";
}

TEST_F(OpenFrontEnd, WindowWithoutADisplayServerFails) {
    std::string error;
    auto shown = display::open_front_end(Mode::Window, 640, 480, {}, &error, m_messages);
    EXPECT_EQ(shown, nullptr);
    EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
}

// The desktop's browser gets a page only this user can read, never the address with its
// token: a command line is anyone's to read.
TEST_F(OpenFrontEnd, TheDesktopBrowserIsNotHandedTheToken) {
    // The process id in the name keeps test processes running side by side out of each other's
    // directory.
    const std::filesystem::path bin =
        std::filesystem::temp_directory_path() / ("qx-xdg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(bin);
    const std::filesystem::path seen = bin / "argument";
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > " << seen.string() << "\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    ScopedEnv path("PATH", bin.c_str());
    const std::string address = "http://127.0.0.1:1234/?token=0123456789abcdef";
    ASSERT_TRUE(display::open_in_desktop_browser(address));
    std::string argument;
    // The script runs as a process of its own, so its file is polled for up to 200 times 10 ms,
    // about two seconds. The shell creates the file before printf fills it, hence the wait for
    // text and not just for the file.
    for (int i = 0; i < 200 && argument.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(seen);
        std::getline(in, argument);
    }
    EXPECT_EQ(argument.find("0123456789abcdef"), std::string::npos) << argument;
    // Also catches a script that never ran: an empty argument passes the check above but fails
    // here.
    ASSERT_EQ(argument.rfind("file://", 0), 0u) << argument;
    const std::filesystem::path page = argument.substr(7);
    // Compared for equality, so any further bit, such as reading by the group, fails as well as a
    // missing one.
    EXPECT_EQ(std::filesystem::status(page).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::ifstream in(page);
    const std::string html((std::istreambuf_iterator<char>(in)), {});
    // The address with its token is inside the page, which sends the browser on to it.
    EXPECT_NE(html.find("url=" + address), std::string::npos) << html;
    std::filesystem::remove_all(bin);
}

TEST_F(OpenFrontEnd, AutoWithADisplayServerIsAWindow) {
    // Declared before the front-end, so it is destroyed after it and the window closes while its
    // server still runs.
    display_test::XvfbServer xvfb;
    if (xvfb.display().empty())
        GTEST_SKIP() << "no X server: " << xvfb.why();
    ScopedEnv display("DISPLAY", xvfb.display().c_str());
    std::string error;
    auto shown = display::open_front_end(Mode::Auto, 160, 120, {}, &error, m_messages);
    ASSERT_NE(shown, nullptr) << error;
    // Auto may give either kind, so the type itself is checked; a window also has no address and
    // prints no message.
    EXPECT_NE(dynamic_cast<display::WindowFrontEnd*>(shown.get()), nullptr);
    EXPECT_EQ(shown->address(), "");
    EXPECT_EQ(contents(m_messages), "");
}

} // namespace
