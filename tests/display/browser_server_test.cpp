// The browser front-end's server, reached over real loopback sockets.
#include "display/browser_front_end.h"

#include "win16/user.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <png.h>

#include <cstring>
#include <thread>

namespace {

using display::BrowserFrontEnd;
using user::InputKind;
using user::WaitKind;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// The pixels of a PNG answer; an empty surface when it is not one.
gdi::Surface decode_png(const std::string& bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    gdi::Surface surface;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return surface;
    image.format = PNG_FORMAT_BGRA; // little-endian 0xAARRGGBB words
    std::vector<uint32_t> pixels(image.width * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return surface;
    surface.resize(static_cast<int>(image.width), static_cast<int>(image.height));
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            surface.set_pixel(x, y, pixels[static_cast<size_t>(y) * image.width + x] & 0xFFFFFF);
    return surface;
}

gdi::Surface test_frame(uint32_t mark) {
    gdi::Surface frame(kWidth, kHeight, 0xC0C0C0);
    for (int x = 0; x < kWidth; ++x)
        frame.set_pixel(x, 10, 0x000080);
    frame.set_pixel(0, 0, mark);
    frame.set_pixel(kWidth - 1, kHeight - 1, 0xFF0000);
    return frame;
}

class BrowserServer : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        m_front_end = BrowserFrontEnd::open(kWidth, kHeight, std::nullopt, &error);
        ASSERT_NE(m_front_end, nullptr) << error;
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_front_end->port());
        m_client->set_read_timeout(10, 0);
    }

    std::string with_token(const std::string& path) const {
        return path + (path.find('?') == std::string::npos ? "?" : "&") +
               "token=" + m_front_end->token();
    }
    httplib::Result post_input(const std::string& body) {
        return m_client->Post(with_token("/input").c_str(), body, "text/plain");
    }

    std::unique_ptr<BrowserFrontEnd> m_front_end;
    std::unique_ptr<httplib::Client> m_client;
};

TEST_F(BrowserServer, AddressNamesLoopbackThePortAndTheToken) {
    EXPECT_EQ(m_front_end->address(), "http://127.0.0.1:" + std::to_string(m_front_end->port()) +
                                          "/?token=" + m_front_end->token());
}

TEST_F(BrowserServer, ServesNothingWithoutTheTokenOrFromAnotherHost) {
    m_front_end->present(test_frame(0x123456));
    const std::string port = std::to_string(m_front_end->port());
    const std::string token = m_front_end->token();
    std::string wrong = token;
    wrong[31] = wrong[31] == '0' ? '1' : '0';
    struct Case {
        const char* name;
        std::string target;
        std::string host;   // empty: the client's own (127.0.0.1:PORT)
        std::string origin; // empty: none
        int status;
    };
    const Case cases[] = {
        {"page, no token", "/", "", "", 403},
        {"page, empty token", "/?token=", "", "", 403},
        {"page, wrong token", "/?token=" + wrong, "", "", 403},
        {"page, token cut short", "/?token=" + token.substr(0, 16), "", "", 403},
        {"page, right token", "/?token=" + token, "", "", 200},
        {"page, localhost", "/?token=" + token, "localhost:" + port, "", 200},
        {"page, another host name", "/?token=" + token, "attacker.example:" + port, "", 403},
        {"page, host without port", "/?token=" + token, "127.0.0.1", "", 403},
        {"page, another port", "/?token=" + token, "127.0.0.1:1", "", 403},
        {"frame, no token", "/frame?after=0", "", "", 403},
        {"frame, wrong token", "/frame?after=0&token=" + wrong, "", "", 403},
        {"frame, right token", "/frame?after=0&token=" + token, "", "", 200},
        {"unknown path, no token", "/favicon.ico", "", "", 403},
        {"unknown path, token", "/nothing?token=" + token, "", "", 404},
    };
    for (const Case& c : cases) {
        httplib::Headers headers;
        if (!c.host.empty())
            headers.emplace("Host", c.host);
        auto result = m_client->Get(c.target.c_str(), headers);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, c.status) << c.name;
        if (c.status == 403) {
            EXPECT_EQ(result->body.find(token), std::string::npos) << c.name;
        }
    }

    struct PostCase {
        const char* name;
        std::string target;
        std::string origin;
        int status;
    };
    const PostCase posts[] = {
        {"input, no token", "/input", "", 403},
        {"input, wrong token", "/input?token=" + wrong, "", 403},
        {"input, from another page", "/input?token=" + token, "http://attacker.example", 403},
        {"input, from our page", "/input?token=" + token, "http://127.0.0.1:" + port, 204},
        {"input, no origin", "/input?token=" + token, "", 204},
    };
    for (const PostCase& c : posts) {
        httplib::Headers headers;
        if (!c.origin.empty())
            headers.emplace("Origin", c.origin);
        auto result = m_client->Post(c.target.c_str(), headers, "move 1 2 0", "text/plain");
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, c.status) << c.name;
    }
    // Only the two accepted posts reached the session (and they were merged into one move).
    auto event = m_front_end->next_event(WaitKind::Busy);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, InputKind::MouseMove);
    EXPECT_FALSE(m_front_end->next_event(WaitKind::Busy));
}

TEST_F(BrowserServer, PageCarriesTheTokenAndTheScreenSize) {
    auto result = m_client->Get(with_token("/").c_str());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(result->body.find("\"" + m_front_end->token() + "\""), std::string::npos);
    EXPECT_NE(result->body.find("width=\"64\" height=\"48\""), std::string::npos);
    EXPECT_EQ(result->get_header_value("Cache-Control"), "no-store");
}

TEST_F(BrowserServer, InputPostsBecomeEventsInOrder) {
    ASSERT_TRUE(post_input("move 3 4 0\ndown 3 4 0 0 100\nup 3 4 0 0 150"));
    ASSERT_TRUE(post_input("keydown 65 1 65\nkeyup 65 1\nmove 9 9 0\nmove 10 11 0"));
    const std::pair<InputKind, int> expected[] = {
        {InputKind::MouseMove, 3}, {InputKind::MouseDown, 3},
        {InputKind::MouseUp, 3},   {InputKind::KeyDown, 'A'},
        {InputKind::KeyUp, 'A'},   {InputKind::MouseMove, 10}, // moves in a row: only the last
    };
    for (const auto& [kind, value] : expected) {
        auto event = m_front_end->next_event(WaitKind::Busy);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->kind, kind);
        const int got = event->kind == InputKind::KeyDown || event->kind == InputKind::KeyUp
                            ? event->virtual_key
                            : event->point.x;
        EXPECT_EQ(got, value);
    }
    EXPECT_FALSE(m_front_end->next_event(WaitKind::Busy)) << "nothing more: a busy program goes on";
}

TEST_F(BrowserServer, AnIdleWaitEndsWhenInputArrives) {
    std::thread page([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        post_input("keydown 13 0 0");
    });
    auto event = m_front_end->next_event(WaitKind::Idle);
    page.join();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, InputKind::KeyDown);
    EXPECT_EQ(event->virtual_key, VK_RETURN);
}

// A program waiting for a moment (a timer's) with a person at the page: the wait ends with
// the page's input, or with nothing once the moment has come, never before it.
TEST_F(BrowserServer, AWaitForAMomentEndsWithInputOrAtTheMoment) {
    const auto moment = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
    EXPECT_FALSE(m_front_end->next_event_before(moment));
    EXPECT_GE(std::chrono::steady_clock::now(), moment);

    std::thread page([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        post_input("keydown 27 0 0");
    });
    auto event =
        m_front_end->next_event_before(std::chrono::steady_clock::now() + std::chrono::minutes(1));
    page.join();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->virtual_key, VK_ESCAPE);
    EXPECT_EQ(m_front_end->time(), user::SessionTime::Host) << "a person keeps the host's time";
}

TEST_F(BrowserServer, AFrameIsServedAsPngAfterPresent) {
    ASSERT_TRUE(m_front_end->wants_frame());
    m_front_end->present(test_frame(0x123456));
    auto result = m_client->Get(with_token("/frame?after=0").c_str());
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(result->get_header_value("X-Frame"), "1");
    const gdi::Surface shown = decode_png(result->body);
    const gdi::Surface sent = test_frame(0x123456);
    ASSERT_EQ(shown.width(), kWidth);
    ASSERT_EQ(shown.height(), kHeight);
    EXPECT_EQ(std::memcmp(shown.data(), sent.data(), kWidth * kHeight * 4), 0);
}

TEST_F(BrowserServer, AWaitingPageGetsTheNextFrameAndOnlyAChangedOneCounts) {
    m_front_end->present(test_frame(0x000001));
    m_front_end->present(test_frame(0x000001)); // the same screen again: no new frame
    int status = 0;
    std::string frame_number;
    std::string body;
    std::thread page([&] {
        if (auto waited = m_client->Get(with_token("/frame?after=1").c_str())) {
            status = waited->status;
            frame_number = waited->get_header_value("X-Frame");
            body = waited->body;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    m_front_end->present(test_frame(0x000002));
    page.join();
    ASSERT_EQ(status, 200);
    EXPECT_EQ(frame_number, "2");
    EXPECT_EQ(decode_png(body).pixel(0, 0), 0x000002u);
}

TEST_F(BrowserServer, APageLearnsThatTheSessionEnded) {
    m_front_end->present(test_frame(0x000001));
    std::thread ending([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_front_end->mark_ended();
    });
    auto waited = m_client->Get(with_token("/frame?after=1").c_str());
    ending.join();
    ASSERT_TRUE(waited);
    EXPECT_EQ(waited->status, 204);
    EXPECT_EQ(waited->get_header_value("X-Session"), "ended");
    // The page is still served for a moment, and says so.
    auto page = m_client->Get(with_token("/").c_str());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("X-Session"), "ended");
    // Told already: closing does not linger.
    const auto start = std::chrono::steady_clock::now();
    m_front_end.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, BrowserFrontEnd::kLingerAfterEnd);
}

TEST_F(BrowserServer, AStaleScreenIsBroughtUpToDateWithAMoveInPlace) {
    // The screen changed within the frame interval and the program then waits: without
    // another frame the page would show the old screen until the user moves the mouse.
    ASSERT_TRUE(m_front_end->wants_frame());
    m_front_end->present(test_frame(0x000001));
    ASSERT_FALSE(m_front_end->wants_frame());
    auto event = m_front_end->next_event(WaitKind::Idle);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, InputKind::MouseMove);
    EXPECT_TRUE(m_front_end->wants_frame()) << "after a wait the frame is taken";
}

TEST(BrowserServerPort, ListensOnTheGivenPortAndSaysWhenItIsTaken) {
    std::string error;
    auto first = BrowserFrontEnd::open(kWidth, kHeight, std::nullopt, &error);
    ASSERT_NE(first, nullptr) << error;
    const uint16_t port = first->port();
    auto second = BrowserFrontEnd::open(kWidth, kHeight, port, &error);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(error.find(std::to_string(port)), std::string::npos) << error;
    first.reset();
    error.clear();
    auto again = BrowserFrontEnd::open(kWidth, kHeight, port, &error);
    ASSERT_NE(again, nullptr) << error;
    EXPECT_EQ(again->port(), port);
    httplib::Client client("127.0.0.1", port);
    auto result = client.Get(("/?token=" + again->token()).c_str());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
}

} // namespace
