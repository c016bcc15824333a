// The browser front-end's server, reached over real loopback sockets as a page reaches it.
#include "display/browser_front_end.h"
#include "page_client.h"

#include "win16/user.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <thread>

namespace {

using display::BrowserFrontEnd;
using display_test::PageClient;
using user::InputKind;
using user::WaitKind;

// The page test spells these out as width 64 and height 48, and the pixels set in the tests must
// lie inside them, so change them together.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Draws a frame message (x, y, PNG) onto screen, as the page does; false when it is not one.
bool apply_frame(const std::string& message, gdi::Surface& screen) {
    // The position takes four bytes; with fewer, the unsigned size() - 4 below would wrap round to
    // a huge length.
    if (message.size() < 4)
        return false;
    // Goes through unsigned char because plain char may be signed, and a byte above 0x7F would
    // then turn the position negative.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(message[i]); };
    // Low byte first: the bytes 0x2C 0x01 give 44 + 256 = 300.
    const int x = byte(0) | byte(1) << 8;
    const int y = byte(2) | byte(3) << 8;
    png_image image;
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call, or it refuses the read.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, message.data() + 4, message.size() - 4))
        return false;
    image.format = PNG_FORMAT_BGRA; // little-endian 0xAARRGGBB words
    std::vector<uint32_t> pixels(image.width * image.height);
    // A row stride of 0 means rows without padding, which the row * image.width index below counts
    // on. Finishing the read, or failing it, also frees what libpng allocated, so no
    // png_image_free is needed.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return false;
    // An empty surface gets its size with the first frame. Later frames draw over what is there,
    // so a test passes the same surface each time, as a page keeps its canvas.
    if (screen.width() == 0)
        screen.resize(kWidth, kHeight);
    // Shifts the picture to the message's position and drops the alpha byte: the colours in
    // test_frame have none, and the tests compare whole 32-bit words.
    for (unsigned row = 0; row < image.height; ++row)
        for (unsigned column = 0; column < image.width; ++column)
            screen.set_pixel(x + static_cast<int>(column), y + static_cast<int>(row),
                             pixels[row * image.width + column] & 0xFFFFFF);
    return true;
}

// A grey screen with a dark blue line, the mark in the top left corner and red in the bottom right
// one. With both corners set, a picture that is shifted or cut short does not match; another mark
// makes another screen.
gdi::Surface test_frame(uint32_t mark) {
    gdi::Surface frame(kWidth, kHeight, 0xC0C0C0);
    for (int x = 0; x < kWidth; ++x)
        frame.set_pixel(x, 10, 0x000080);
    frame.set_pixel(0, 0, mark);
    frame.set_pixel(kWidth - 1, kHeight - 1, 0xFF0000);
    return frame;
}

// Gives each test its own server. The test's thread plays the session, taking events and
// presenting frames, while PageClient objects play the browser's pages over sockets.
class BrowserServer : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        m_front_end = BrowserFrontEnd::open(kWidth, kHeight, std::nullopt, &error);
        // A fatal failure in SetUp keeps gtest from running the test's body, so the tests use
        // m_front_end without checking it.
        ASSERT_NE(m_front_end, nullptr) << error;
    }

    uint16_t port() const { return m_front_end->port(); }
    const std::string& token() const { return m_front_end->token(); }
    // A page that is not let in is recorded as a failure but still returned, so the test goes on.
    std::unique_ptr<PageClient> open_page() {
        auto page = std::make_unique<PageClient>(port(), token());
        EXPECT_TRUE(page->ok());
        return page;
    }
    // The events the session can take now, until none is left.
    std::vector<user::InputEvent> pending() {
        std::vector<user::InputEvent> events;
        // Busy asks without waiting, so the loop ends at the first empty answer; an Idle wait
        // could block here.
        while (auto event = m_front_end->next_event(WaitKind::Busy))
            events.push_back(*event);
        return events;
    }
    // Waits until the session has been given count events (a page's input crosses threads).
    std::vector<user::InputEvent> events(size_t count) {
        // May return fewer than count once ten seconds are up, so callers check the size before
        // they index. Waiting in slices of 50 ms lets the loop look at its deadline even when no
        // input comes. It stops at count and leaves later events for pending().
        std::vector<user::InputEvent> taken;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (taken.size() < count && std::chrono::steady_clock::now() < give_up)
            if (auto event = m_front_end->next_event_before(std::chrono::steady_clock::now() +
                                                            std::chrono::milliseconds(50)))
                taken.push_back(*event);
        return taken;
    }

    std::unique_ptr<BrowserFrontEnd> m_front_end;
};

TEST_F(BrowserServer, AddressNamesLoopbackThePortAndTheToken) {
    EXPECT_EQ(m_front_end->address(),
              "http://127.0.0.1:" + std::to_string(port()) + "/?token=" + token());
}

// Host and token are checked separately. A Host other than the loopback with the right port gets a
// plain 403 even with the right token. At the right host, a request for the page without the token
// gets a page that explains, while other targets get a plain 403; a 404 is given only to those who
// have the token.
TEST_F(BrowserServer, ServesNothingWithoutTheTokenOrFromAnotherHost) {
    const std::string p = std::to_string(port());
    std::string wrong = token();
    // Changes the last of the 32 digits whatever it was, so the wrong token keeps its length and
    // its hex form.
    wrong[31] = wrong[31] == '0' ? '1' : '0';
    enum class Body { Page, Refused, Plain };
    struct Case {
        const char* name;
        std::string target;
        std::string host; // empty: the client's own (127.0.0.1:PORT)
        int status;
        Body body;
    };
    const Case cases[] = {
        {"page, no token", "/", "", 403, Body::Refused},
        {"page, empty token", "/?token=", "", 403, Body::Refused},
        {"page, wrong or stale token", "/?token=" + wrong, "", 403, Body::Refused},
        {"page, token cut short", "/?token=" + token().substr(0, 16), "", 403, Body::Refused},
        {"page, right token", "/?token=" + token(), "", 200, Body::Page},
        {"page, localhost", "/?token=" + token(), "localhost:" + p, 200, Body::Page},
        {"page, another host name", "/?token=" + token(), "attacker.example:" + p, 403,
         Body::Plain},
        {"page, host without port", "/?token=" + token(), "127.0.0.1", 403, Body::Plain},
        {"page, another port", "/?token=" + token(), "127.0.0.1:1", 403, Body::Plain},
        {"socket, wrong token", "/ws?token=" + wrong, "", 403, Body::Plain},
        {"unknown path, no token", "/favicon.ico", "", 403, Body::Plain},
        {"unknown path, token", "/nothing?token=" + token(), "", 404, Body::Plain},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> headers;
        if (!c.host.empty())
            headers.emplace_back("Host", c.host);
        const display_test::Answer answer = display_test::get(port(), c.target, headers);
        EXPECT_EQ(answer.status, c.status) << c.name;
        // Any answer but the page itself must hold neither the token, which would let a refused
        // asker in, nor the page's canvas.
        if (c.body != Body::Page) {
            EXPECT_EQ(answer.body.find(token()), std::string::npos) << c.name;
            EXPECT_EQ(answer.body.find("<canvas"), std::string::npos) << c.name;
        }
        if (c.body == Body::Refused) {
            // It says what happened and where the session's address is printed.
            EXPECT_EQ(answer.content_type, "text/html; charset=utf-8") << c.name;
            EXPECT_NE(answer.body.find("ended"), std::string::npos) << c.name;
            EXPECT_NE(answer.body.find("quillex: the session is at"), std::string::npos) << c.name;
        }
    }
}

// A browser states the origin when a page opens a socket, and the page's script cannot change it,
// so another site's page is refused even with the right token. A client that states no origin gets
// in on the token alone, and the right origin does not stand in for a token.
TEST_F(BrowserServer, OnlyOurOwnPageOpensASocket) {
    const std::string ours = "http://127.0.0.1:" + std::to_string(port());
    struct Case {
        const char* name;
        std::string token;
        std::string origin;
        bool let_in;
    };
    const Case cases[] = {
        {"our page", token(), ours, true},
        {"no origin", token(), "", true},
        {"another page", token(), "http://attacker.example", false},
        {"no token", "", ours, false},
    };
    for (const Case& c : cases) {
        PageClient page(port(), c.token, c.origin);
        EXPECT_EQ(page.ok(), c.let_in) << c.name;
    }
}

TEST_F(BrowserServer, PageCarriesTheTokenAndTheScreenSize) {
    const display_test::Answer answer = display_test::get(port(), "/?token=" + token());
    EXPECT_EQ(answer.content_type, "text/html; charset=utf-8");
    // The quotes matter: a token merely repeated inside an address in the page would not match.
    EXPECT_NE(answer.body.find("\"" + token() + "\""), std::string::npos);
    EXPECT_NE(answer.body.find("width=\"64\" height=\"48\""), std::string::npos);
}

TEST_F(BrowserServer, InputLinesBecomeEventsInOrder) {
    auto page = open_page();
    // Input from a page that does not drive is dropped, so the test waits for the role before it
    // sends any.
    ASSERT_TRUE(page->next_news_with("driving"));
    page->send("move 3 4 0\ndown 3 4 0 0 100\nup 3 4 0 0 150");
    // A second message, so the order must hold across messages as well as within one. The two
    // moves follow each other with nothing between them, so x = 10 is expected and 9 must not
    // appear.
    page->send("keydown 65 1 65\nkeyup 65 1\nmove 9 9 0\nmove 10 11 0");
    const std::pair<InputKind, int> expected[] = {
        {InputKind::MouseMove, 3}, {InputKind::MouseDown, 3},
        {InputKind::MouseUp, 3},   {InputKind::KeyDown, 'A'},
        {InputKind::KeyUp, 'A'},   {InputKind::MouseMove, 10}, // moves in a row: only the last
    };
    const auto taken = events(std::size(expected));
    ASSERT_EQ(taken.size(), std::size(expected));
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].kind, expected[i].first) << i;
        // Key events are compared by key code and mouse events by x, which is what the second half
        // of each expected pair holds.
        const int got = taken[i].kind == InputKind::KeyDown || taken[i].kind == InputKind::KeyUp
                            ? taken[i].virtual_key
                            : taken[i].point.x;
        EXPECT_EQ(got, expected[i].second) << i;
    }
    EXPECT_TRUE(pending().empty()) << "nothing more: a busy program goes on";
}

TEST_F(BrowserServer, AnIdleWaitEndsWhenInputArrives) {
    auto page = open_page();
    ASSERT_TRUE(page->next_news_with("driving"));
    // The delay lets the main thread reach its wait first, so that the key has to wake it.
    std::thread typing([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        page->send("keydown 13 0 0");
    });
    auto event = m_front_end->next_event(WaitKind::Idle);
    // Joined before the asserts: a fatal one returns from the test, and destroying a thread that
    // is still joinable ends the whole program.
    typing.join();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, InputKind::KeyDown);
    EXPECT_EQ(event->virtual_key, VK_RETURN);
}

// A program waiting for a moment (a timer's) with a person at the page: the wait ends with
// the page's input, or with nothing once the moment has come, never before it.
TEST_F(BrowserServer, AWaitForAMomentEndsWithInputOrAtTheMoment) {
    const auto moment = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
    // No page is open yet, so no input can end this wait and it must last until the moment itself.
    EXPECT_FALSE(m_front_end->next_event_before(moment));
    EXPECT_GE(std::chrono::steady_clock::now(), moment);

    auto page = open_page();
    ASSERT_TRUE(page->next_news_with("driving"));
    std::thread typing([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        page->send("keydown 27 0 0");
    });
    // A minute is far beyond the key's 50 ms, so a wait that took no notice of input would show as
    // a long stall.
    auto event =
        m_front_end->next_event_before(std::chrono::steady_clock::now() + std::chrono::minutes(1));
    typing.join();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->virtual_key, VK_ESCAPE);
    EXPECT_EQ(m_front_end->time(), user::SessionTime::Host) << "a person keeps the host's time";
}

// A page gets the whole screen first, then only what changed; what it draws is the frame.
TEST_F(BrowserServer, APageIsSentTheScreenThenWhatChanged) {
    ASSERT_TRUE(m_front_end->wants_frame());
    // Presented before any page is open: the server has to keep the last screen for a page that
    // comes later.
    m_front_end->present(test_frame(0x123456));
    auto page = open_page();
    gdi::Surface shown;
    auto first = page->next_frame();
    ASSERT_TRUE(first);
    ASSERT_TRUE(apply_frame(*first, shown));
    EXPECT_EQ(first->size() > 4 ? first->substr(0, 4) : "", std::string(4, '\0'))
        << "the first frame is the whole screen, at 0,0";
    const gdi::Surface sent = test_frame(0x123456);
    // Compares all 64 * 48 pixels at 4 bytes each, which counts on the surface keeping its rows
    // without gaps.
    EXPECT_EQ(std::memcmp(shown.data(), sent.data(), kWidth * kHeight * 4), 0);

    m_front_end->present(test_frame(0x123456)); // the same screen again: nothing sent
    gdi::Surface changed = test_frame(0x123456);
    // The two changed pixels span the area from 20,30 to 22,31, three wide and two high, and its
    // top left corner is the position expected in the next frame. Had the repeated screen been
    // sent, it would be read first and the position would not match.
    changed.set_pixel(20, 30, 0x00FF00);
    changed.set_pixel(22, 31, 0x00FF00);
    m_front_end->present(changed);
    auto second = page->next_frame();
    ASSERT_TRUE(second);
    // The length of 4 is given because the text holds zero bytes, at which a plain literal would
    // be cut off.
    EXPECT_EQ(second->substr(0, 4), std::string("\x14\0\x1E\0", 4)) << "at 20,30";
    ASSERT_TRUE(apply_frame(*second, shown));
    // The surface still held the first frame, so a match shows that the old screen and the partial
    // frame together make the whole new one.
    EXPECT_EQ(std::memcmp(shown.data(), changed.data(), kWidth * kHeight * 4), 0);
}

TEST_F(BrowserServer, APageLearnsHowTheSessionEnded) {
    m_front_end->present(test_frame(0x000001));
    auto page = open_page();
    ASSERT_TRUE(page->next_frame());
    m_front_end->mark_ended(3, "the script failed: \"Setup\" not found");
    auto news = page->next_news_with("ended");
    ASSERT_TRUE(news);
    // In the raw string the backslashes are part of the message: quotes in the summary must be
    // escaped for the JSON to stay valid.
    EXPECT_EQ(*news,
              R"({"ended":true,"status":3,"summary":"the script failed: \"Setup\" not found"})");
    // A page opened afterwards is told at once.
    auto late = open_page();
    EXPECT_TRUE(late->next_news_with("\"status\":3"));
    // Both told already: closing does not linger.
    const auto start = std::chrono::steady_clock::now();
    // Both pages are still connected here, so it is their having been told, not their absence,
    // that lets the closing finish early.
    m_front_end.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, BrowserFrontEnd::kLingerAfterEnd);
}

TEST_F(BrowserServer, AStaleScreenIsBroughtUpToDateWithAMoveInPlace) {
    // The screen changed within the frame interval and the program then waits: without
    // another frame the page would show the old screen until the user moves the mouse.
    ASSERT_TRUE(m_front_end->wants_frame());
    m_front_end->present(test_frame(0x000001));
    // Counts on this call coming right after the frame, before the frame interval has passed.
    ASSERT_FALSE(m_front_end->wants_frame());
    auto event = m_front_end->next_event(WaitKind::Idle);
    // No page is open and nobody has typed, so this move comes from the front end itself.
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, InputKind::MouseMove);
    EXPECT_TRUE(m_front_end->wants_frame()) << "after a wait the frame is taken";
}

// The first page drives; a second watches until it takes over, and the first is told.
TEST_F(BrowserServer, OnePageDrivesAndAnotherMayTakeOver) {
    auto first = open_page();
    // Waiting for this news before opening the second page settles which of the two drives.
    EXPECT_EQ(first->next_news_with("role"), R"({"role":"driving"})");
    auto second = open_page();
    EXPECT_EQ(second->next_news_with("role"), R"({"role":"watching","driver":true})");

    second->send("keydown 66 0 98"); // a watching page's input goes nowhere
    // Leaves a key and the left button held, with no keyup or up line, for the takeover to
    // release.
    first->send("keydown 65 0 97\ndown 5 6 0 0 100");
    auto driven = events(2);
    ASSERT_EQ(driven.size(), 2u);
    EXPECT_EQ(driven[0].virtual_key, 'A');
    EXPECT_EQ(driven[1].kind, InputKind::MouseDown);

    second->send("takeover");
    EXPECT_EQ(second->next_news_with("role"), R"({"role":"driving"})");
    EXPECT_EQ(first->next_news_with("role"), R"({"role":"taken"})");
    // What the first page held is let go, so that nothing stays pressed in the session.
    auto released = events(2);
    ASSERT_EQ(released.size(), 2u);
    // Neither page sent these two. The button is let go first, at 5,6 where it was pressed, and
    // then the key.
    EXPECT_EQ(released[0].kind, InputKind::MouseUp);
    EXPECT_EQ(released[0].point.x, 5);
    EXPECT_EQ(released[1].kind, InputKind::KeyUp);
    EXPECT_EQ(released[1].virtual_key, 'A');

    // Key 67 is 'C', from the page that has lost the role: if it were let through, it could be
    // taken in place of 'D'.
    first->send("keydown 67 0 99");
    second->send("keydown 68 0 100");
    auto now = events(1);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].virtual_key, 'D') << "only the page that took over drives";
    EXPECT_TRUE(pending().empty());

    // The driving page goes (a closed tab): nobody drives, the other is told so, and a page
    // that opens then (the tab opened again) drives.
    second.reset();
    // The remaining page is not given the role by itself. Its news also shows that the server has
    // noticed the closed connection; a page opened before that could find the role still held and
    // only watch.
    EXPECT_EQ(first->next_news_with("role"), R"({"role":"watching","driver":false})");
    auto again = open_page();
    EXPECT_EQ(again->next_news_with("role"), R"({"role":"driving"})");
}

// A paste in the page is the host's clipboard for the session; a copy in the session is
// offered to the driving page.
TEST_F(BrowserServer, TheClipboardGoesBothWays) {
    auto page = open_page();
    ASSERT_TRUE(page->next_news_with("driving"));
    EXPECT_FALSE(m_front_end->newer_host_text());
    // Everything after the first line end is the pasted text, further line ends included, so this
    // message is not split into input lines.
    page->send("paste\nH\xC3\xA9llo\nw\xC3\xB6rld \xE2\x98\x83!"); // Héllo\nwörld ☃!
    // Follows the paste on the same connection, so once this key has arrived the paste has too,
    // and the text can be asked for without waiting.
    page->send("keydown 86 2 0");
    ASSERT_EQ(events(1).size(), 1u) << "the key after the paste";
    EXPECT_EQ(m_front_end->newer_host_text(), "H\xC3\xA9llo\nw\xC3\xB6rld \xE2\x98\x83!")
        << "the host's text as pasted: the session's clipboard converts it";
    EXPECT_FALSE(m_front_end->newer_host_text()) << "taken once";

    m_front_end->clipboard_changed("Ann\nSmith \xE2\x82\xAC");
    // The line end travels as the two characters \n, as JSON requires, while the euro sign stays
    // as its UTF-8 bytes.
    EXPECT_EQ(page->next_news_with("clipboard"), "{\"clipboard\":\"Ann\\nSmith \xE2\x82\xAC\"}");
}

TEST_F(BrowserServer, TheSessionsBeepReachesTheDrivingPage) {
    auto page = open_page();
    ASSERT_TRUE(page->next_news_with("driving"));
    m_front_end->beep();
    EXPECT_EQ(page->next_news_with("beep"), R"({"beep":true})");
}

// Opens its servers itself rather than through the fixture, as it needs two on one port and has to
// close the first midway.
TEST(BrowserServerPort, ListensOnTheGivenPortAndSaysWhenItIsTaken) {
    std::string error;
    auto first = BrowserFrontEnd::open(kWidth, kHeight, std::nullopt, &error);
    ASSERT_NE(first, nullptr) << error;
    const uint16_t port = first->port();
    auto second = BrowserFrontEnd::open(kWidth, kHeight, port, &error);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(error.find(std::to_string(port)), std::string::npos) << error;
    // Closing has to give the port up before it returns, or the next open on it fails.
    first.reset();
    error.clear();
    auto again = BrowserFrontEnd::open(kWidth, kHeight, port, &error);
    ASSERT_NE(again, nullptr) << error;
    EXPECT_EQ(again->port(), port);
    // A real request with the new server's own token shows that it answers on the port, not only
    // that it opened.
    EXPECT_EQ(display_test::get(port, "/?token=" + again->token()).status, 200);
}

} // namespace
