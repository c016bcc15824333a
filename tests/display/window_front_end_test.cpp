// The window front-end on a private X server: a frame reaches the window, SDL's events come
// out as session input in screen coordinates, and the session's clipboard is the desktop's.
#include "display/window_front_end.h"
#include "list_double_clicks.h"
#include "xvfb_server.h"

#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "user/session.h"
#include "win16/user.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using display::WindowFrontEnd;
using display_test::ScopedEnv;
using display_test::XvfbServer;
using user::InputKind;
using user::WaitKind;

constexpr int kWidth = 160;
constexpr int kHeight = 120;

class WindowOnXvfb : public ::testing::Test {
  protected:
    void SetUp() override {
        if (m_xvfb.display().empty())
            GTEST_SKIP() << "no X server for the window test: " << m_xvfb.why();
        m_display.emplace("DISPLAY", m_xvfb.display().c_str());
        m_wayland.emplace("WAYLAND_DISPLAY", nullptr);
        m_driver.emplace("SDL_VIDEODRIVER", "x11");
        // Xvfb has no GPU; SDL's own renderer draws exactly what the GL one would.
        m_renderer.emplace("SDL_RENDER_DRIVER", "software");
        std::string error;
        m_window = WindowFrontEnd::open(kWidth, kHeight, "test", 0, &error);
        ASSERT_NE(m_window, nullptr) << error;
        // The X server's own events (the pointer entering the new window) go first.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < until) {
            SDL_PumpEvents();
            while (m_window->next_event(WaitKind::Busy)) {
            }
            SDL_Delay(10);
        }
    }
    void TearDown() override { m_window.reset(); }

    // The window's own coordinates of a screen pixel's centre.
    int window_coordinate(int screen) const {
        return screen * m_window->scale() + m_window->scale() / 2;
    }

    XvfbServer m_xvfb;
    std::optional<ScopedEnv> m_display, m_wayland, m_driver, m_renderer;
    std::unique_ptr<WindowFrontEnd> m_window;
};

TEST_F(WindowOnXvfb, ShowsTheFramePresented) {
    EXPECT_GE(m_window->scale(), 1);
    gdi::Surface frame(kWidth, kHeight, 0x008080);
    for (int x = 0; x < kWidth; ++x)
        frame.set_pixel(x, 20, 0xFFFF00);
    frame.set_pixel(kWidth - 1, kHeight - 1, 0x800000);
    ASSERT_TRUE(m_window->wants_frame());
    m_window->present(frame);
    gdi::Surface shown;
    ASSERT_TRUE(m_window->read_back(shown));
    ASSERT_EQ(shown.width(), kWidth);
    for (auto [x, y] : {std::pair{0, 0}, {5, 20}, {kWidth - 1, 20}, {kWidth - 1, kHeight - 1}})
        EXPECT_EQ(shown.pixel(x, y), frame.pixel(x, y)) << x << "," << y;
}

TEST_F(WindowOnXvfb, DeliversInjectedEventsAsSessionInput) {
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = m_window->window_id();
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    press.button.clicks = 2;
    press.button.x = window_coordinate(30);
    press.button.y = window_coordinate(40);
    ASSERT_EQ(SDL_PushEvent(&press), 1) << SDL_GetError();

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = m_window->window_id();
    key.key.keysym.sym = SDLK_TAB;
    ASSERT_EQ(SDL_PushEvent(&key), 1);

    SDL_Event letter{};
    letter.type = SDL_KEYDOWN;
    letter.key.keysym.sym = SDLK_e;
    ASSERT_EQ(SDL_PushEvent(&letter), 1);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "\xC3\xA9"); // é, from the layout
    ASSERT_EQ(SDL_PushEvent(&text), 1);

    // SDL's count of clicks is not passed on: a press is a press, with SDL's time.
    auto click = m_window->next_event(WaitKind::Busy);
    ASSERT_TRUE(click);
    EXPECT_EQ(click->kind, InputKind::MouseDown);
    EXPECT_EQ(click->point.x, 30);
    EXPECT_EQ(click->point.y, 40);
    EXPECT_NE(click->time, 0u) << "the time SDL stamped on it";

    auto tab = m_window->next_event(WaitKind::Busy);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->kind, InputKind::KeyDown);
    EXPECT_EQ(tab->virtual_key, VK_TAB);

    auto typed = m_window->next_event(WaitKind::Busy);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->kind, InputKind::KeyDown);
    EXPECT_EQ(typed->virtual_key, 'E');
    EXPECT_EQ(typed->character, '\xE9');

    EXPECT_FALSE(m_window->next_event(WaitKind::Busy));
}

// SDL counts the clicks of a run itself (1, 2, 3, 4); the window passes on presses with SDL's
// time only, so USER finds two double clicks in four quick presses, as in the browser.
TEST_F(WindowOnXvfb, FourQuickPressesAreTwoDoubleClicks) {
    for (Uint8 clicks = 1; clicks <= 4; ++clicks)
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.windowID = m_window->window_id();
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = clicks;
            event.button.x = window_coordinate(display_test::kListItem.x);
            event.button.y = window_coordinate(display_test::kListItem.y);
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        }
    std::vector<user::InputEvent> events;
    while (auto event = m_window->next_event(WaitKind::Busy))
        events.push_back(*event);
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(display_test::list_double_clicks(events), 2);
}

TEST_F(WindowOnXvfb, MovesInARowComeAsTheLastOne) {
    for (int x : {10, 11, 12}) {
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.windowID = m_window->window_id();
        move.motion.x = window_coordinate(x);
        move.motion.y = window_coordinate(5);
        ASSERT_EQ(SDL_PushEvent(&move), 1);
    }
    auto event = m_window->next_event(WaitKind::Busy);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, InputKind::MouseMove);
    EXPECT_EQ(event->point.x, 12);
    EXPECT_EQ(event->point.y, 5);
    EXPECT_FALSE(m_window->next_event(WaitKind::Busy));
}

// The close button asks the session to end (the launcher takes it to Program Manager); only
// SDL's own quit, which stands for a signal, ends the session at once.
TEST_F(WindowOnXvfb, TheCloseButtonAsksAndOnlyAQuitEnds) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = m_window->window_id();
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    auto asked = m_window->next_event(WaitKind::Idle);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->kind, InputKind::CloseDisplay);
    EXPECT_FALSE(m_window->next_event(WaitKind::Busy)) << "and no quit of its own after it";

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    auto event = m_window->next_event(WaitKind::Idle);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, InputKind::EndSession);
}

// Another program on the same X server (clipboard_peer.cpp), its standard input and output
// piped to the test.
class ClipboardPeer {
  public:
    explicit ClipboardPeer(std::vector<std::string> args) {
        args.insert(args.begin(), CLIPBOARD_PEER);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int to_peer[2];
        int from_peer[2];
        if (pipe2(to_peer, O_CLOEXEC) != 0 || pipe2(from_peer, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_peer[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from_peer[1], 1);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(to_peer[0]);
        close(from_peer[1]);
        m_in = to_peer[1];
        m_out = from_peer[0];
    }
    ~ClipboardPeer() {
        if (m_in >= 0)
            close(m_in);
        if (m_pid > 0 && !m_ended) {
            // Its input closed, a serving peer ends by itself; one that hangs is stopped.
            for (int i = 0; i < 200 && waitpid(m_pid, nullptr, WNOHANG) == 0; ++i)
                SDL_Delay(10);
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            close(m_out);
    }
    ClipboardPeer(const ClipboardPeer&) = delete;
    ClipboardPeer& operator=(const ClipboardPeer&) = delete;

    // What it wrote until it ended, with this process's SDL events pumped meanwhile, so that
    // the window answers the peer's request for its clipboard. Nothing when it fails or hangs.
    std::optional<std::string> output_when_ended() {
        std::string out;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_pid > 0 && std::chrono::steady_clock::now() < until) {
            SDL_PumpEvents();
            read_available(out, 5);
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_ended = true;
                read_available(out, 0);
                if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                    return out;
                return std::nullopt;
            }
        }
        return std::nullopt;
    }
    // Its first line, within seconds.
    std::string first_line() {
        std::string out;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until)
            if (!read_available(out, 10))
                break;
        return out.substr(0, out.find('\n'));
    }

  private:
    // False once the pipe has closed.
    bool read_available(std::string& out, int wait_ms) {
        pollfd ready{m_out, POLLIN, 0};
        if (m_out < 0 || poll(&ready, 1, wait_ms) <= 0)
            return m_out >= 0;
        char buffer[256];
        const ssize_t n = read(m_out, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        out.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    bool m_ended = false;
};

// A session shown in the window, with an edit control to copy from and paste into.
class ClipboardOnXvfb : public WindowOnXvfb {
  protected:
    void SetUp() override {
        WindowOnXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_session.emplace(m_kernel, m_gdi, *m_window, *m_window);
        m_edit = CreateWindow("edit", "", WS_POPUP | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 150, 20, 0,
                              0, 0, nullptr);
        ASSERT_NE(m_edit, 0);
    }
    void TearDown() override {
        m_session.reset();
        WindowOnXvfb::TearDown();
    }
    std::string edit_text() {
        char buffer[256];
        GetWindowText(m_edit, buffer, sizeof buffer);
        return buffer;
    }

    kernel::Kernel m_kernel;
    gdi::Gdi m_gdi{kWidth, kHeight, 16};
    std::optional<user::Session> m_session;
    HWND m_edit = 0;
};

TEST_F(ClipboardOnXvfb, AnotherProgramPastesWhatTheSessionCopied) {
    SetWindowText(m_edit, "Gr\xFC\xDF"
                          "e aus K\xF6ln \x80");
    SendMessage(m_edit, EM_SETSEL, 0, MAKELPARAM(0, -1));
    SendMessage(m_edit, WM_COPY, 0, 0);
    ClipboardPeer reader({"get"});
    EXPECT_EQ(reader.output_when_ended(), "Grüße aus Köln €");
    EXPECT_EQ(m_window->newer_host_text(), std::nullopt) << "the session's own text is not newer";
}

TEST_F(ClipboardOnXvfb, TheSessionPastesWhatAnotherProgramCopied) {
    ClipboardPeer writer({"set", "Copied elsewhere: 5 € \xE2\x9C\x93 done"});
    ASSERT_EQ(writer.first_line(), "ready");
    SendMessage(m_edit, WM_PASTE, 0, 0);
    EXPECT_EQ(edit_text(), "Copied elsewhere: 5 \x80  done") << "the check mark has no cp1252 byte";
    EXPECT_EQ(m_window->newer_host_text(), std::nullopt) << "taken once";
}

// Events taken in one burst (a fast typist, a busy session, a tool typing Alt+Tab) each keep
// the modifiers held when they happened, though every key is up by the time they are read.
TEST_F(WindowOnXvfb, EachEventKeepsTheModifiersItHappenedWith) {
    struct Step {
        Uint32 type;
        SDL_Keycode sym;
        Uint16 mod;
    };
    const Step burst[] = {
        {SDL_KEYDOWN, SDLK_LALT, KMOD_LALT},     {SDL_KEYDOWN, SDLK_TAB, KMOD_LALT},
        {SDL_KEYUP, SDLK_TAB, KMOD_LALT},        {SDL_KEYUP, SDLK_LALT, KMOD_NONE},
        {SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT}, {SDL_MOUSEBUTTONDOWN, 0, 0},
        {SDL_KEYUP, SDLK_LSHIFT, KMOD_NONE}};
    for (const Step& step : burst) {
        SDL_Event event{};
        event.type = step.type;
        if (step.type == SDL_MOUSEBUTTONDOWN) {
            event.button.windowID = m_window->window_id();
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = SDL_PRESSED;
        } else {
            event.key.windowID = m_window->window_id();
            event.key.keysym.sym = step.sym;
            event.key.keysym.mod = step.mod;
        }
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    const uint8_t expected[] = {user::modifier::kAlt,
                                user::modifier::kAlt,
                                user::modifier::kAlt,
                                0,
                                user::modifier::kShift,
                                user::modifier::kShift,
                                0};
    for (size_t i = 0; i < std::size(expected); ++i) {
        auto event = m_window->next_event(WaitKind::Busy);
        ASSERT_TRUE(event) << "event " << i;
        EXPECT_EQ(event->modifiers, expected[i]) << "event " << i;
    }
}

TEST_F(WindowOnXvfb, AltEnterIsTheWindowsOwnFullScreenAndNotPassedOn) {
    ASSERT_FALSE(m_window->full_screen());
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event key{};
        key.type = type;
        key.key.windowID = m_window->window_id();
        key.key.keysym.sym = SDLK_RETURN;
        key.key.keysym.mod = KMOD_LALT;
        ASSERT_EQ(SDL_PushEvent(&key), 1);
    }
    EXPECT_FALSE(m_window->next_event(WaitKind::Busy));
    EXPECT_TRUE(m_window->full_screen());
    m_window->toggle_full_screen();
    EXPECT_FALSE(m_window->full_screen());
}

// Resized, the window shows the screen at the largest whole factor that fits, centred, and
// a point in it still comes out as the screen pixel under it.
TEST_F(WindowOnXvfb, AResizedWindowKeepsAWholeFactorAndTheMouseExact) {
    gdi::Surface frame(kWidth, kHeight, 0x000080);
    frame.set_pixel(37, 21, 0xFFFF00);
    m_window->present(frame);
    SDL_Window* window = SDL_GetWindowFromID(m_window->window_id());
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, kWidth * 3 + 54, kHeight * 3 + 18);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (m_window->scale() != 3 && std::chrono::steady_clock::now() < until) {
        while (m_window->next_event(WaitKind::Busy)) {
        }
        SDL_Delay(10);
    }
    ASSERT_EQ(m_window->scale(), 3);
    gdi::Surface shown;
    ASSERT_TRUE(m_window->read_back(shown));
    EXPECT_EQ(shown.pixel(37, 21), 0xFFFF00u);
    EXPECT_EQ(shown.pixel(36, 21), 0x000080u);

    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = m_window->window_id();
    move.motion.x = 27 + 37 * 3 + 1; // the bars are 27 and 9 pixels wide
    move.motion.y = 9 + 21 * 3 + 1;
    ASSERT_EQ(SDL_PushEvent(&move), 1);
    auto event = m_window->next_event(WaitKind::Busy);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->point.x, 37);
    EXPECT_EQ(event->point.y, 21);
}

// Typed text arrives character by character; one that cp1252 lacks is dropped (with a
// beep), not the whole text with it.
TEST_F(WindowOnXvfb, TextOutsideCp1252LosesOnlyThatCharacter) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "\xC3\xA9\xE2\x98\x83x"); // é☃x
    ASSERT_EQ(SDL_PushEvent(&text), 1);
    std::string typed;
    while (auto event = m_window->next_event(WaitKind::Busy))
        typed.push_back(event->character);
    EXPECT_EQ(typed, "\xE9x");
}

TEST(WindowScale, TheFactorAskedForIsTheOneAtStart) {
    XvfbServer xvfb;
    if (xvfb.display().empty())
        GTEST_SKIP() << "no X server for the window test: " << xvfb.why();
    ScopedEnv display("DISPLAY", xvfb.display().c_str());
    ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    ScopedEnv renderer("SDL_RENDER_DRIVER", "software");
    std::string error;
    auto window = WindowFrontEnd::open(kWidth, kHeight, "test", 2, &error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_EQ(window->scale(), 2);
}

} // namespace
