// Which front-end `--display` gives, with and without a display server.
#include "display/open_front_end.h"
#include "display/window_front_end.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using display::Mode;
using display_test::ScopedEnv;

// Everything written to a temporary file, read back.
std::string contents(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[256];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    return text;
}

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
    auto shown = display::open_front_end(Mode::Browser, 640, 480, std::nullopt, &error, m_messages);
    ASSERT_NE(shown, nullptr) << error;
    ASSERT_NE(shown->address(), "");
    EXPECT_EQ(contents(m_messages), "quillex: the session is at " + shown->address() + "\n");
}

TEST_F(OpenFrontEnd, AutoWithoutADisplayServerIsTheBrowser) {
    std::string error;
    auto shown = display::open_front_end(Mode::Auto, 640, 480, std::nullopt, &error, m_messages);
    ASSERT_NE(shown, nullptr) << error;
    EXPECT_EQ(shown->address().rfind("http://127.0.0.1:", 0), 0u) << shown->address();
    EXPECT_NE(contents(m_messages).find(shown->address()), std::string::npos);
    EXPECT_FALSE(display::open_in_desktop_browser(shown->address())) << "no xdg-open: no start";
}

TEST_F(OpenFrontEnd, WindowWithoutADisplayServerFails) {
    std::string error;
    auto shown = display::open_front_end(Mode::Window, 640, 480, std::nullopt, &error, m_messages);
    EXPECT_EQ(shown, nullptr);
    EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
}

TEST_F(OpenFrontEnd, AutoWithADisplayServerIsAWindow) {
    display_test::XvfbServer xvfb;
    if (xvfb.display().empty())
        GTEST_SKIP() << "no X server: " << xvfb.why();
    ScopedEnv display("DISPLAY", xvfb.display().c_str());
    std::string error;
    auto shown = display::open_front_end(Mode::Auto, 160, 120, std::nullopt, &error, m_messages);
    ASSERT_NE(shown, nullptr) << error;
    EXPECT_NE(dynamic_cast<display::WindowFrontEnd*>(shown.get()), nullptr);
    EXPECT_EQ(shown->address(), "");
    EXPECT_EQ(contents(m_messages), "");
}

} // namespace
