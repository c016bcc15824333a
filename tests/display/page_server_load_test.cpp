// Nobody without the token can keep the page from being served: forty connections that
// trickle a header line every two seconds and a thousand that say nothing are held against
// the server while the page's requests all complete. The timeouts are generous: how fast the
// page is served belongs to the benchmark (tests/bench/click-to-frame).
#include "display/browser_front_end.h"
#include "page_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

constexpr int kIdle = 1000;
constexpr int kSlow = 40;

// A connection to the server that the test holds open; -1 when it could not be made.
int connect_to(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void say(int fd, const std::string& text) {
    [[maybe_unused]] ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

TEST(PageServerUnderLoad, SlowAndIdleConnectionsDoNotKeepThePageFromBeingServed) {
    // The test's own end of every connection needs a descriptor.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    const rlim_t wanted = kIdle + kSlow + 256;
    if (files.rlim_cur < wanted) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
        setrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur < wanted)
        GTEST_SKIP() << "only " << files.rlim_cur << " file descriptors may be open";

    std::string error;
    auto front_end = display::BrowserFrontEnd::open(64, 48, std::nullopt, &error);
    ASSERT_NE(front_end, nullptr) << error;
    front_end->present(gdi::Surface(64, 48, 0x008080));
    const uint16_t port = front_end->port();

    std::vector<int> held;
    for (int i = 0; i < kIdle; ++i)
        if (int fd = connect_to(port); fd >= 0)
            held.push_back(fd);
    std::vector<int> slow;
    for (int i = 0; i < kSlow; ++i)
        if (int fd = connect_to(port); fd >= 0) {
            say(fd, "GET /?token=" + front_end->token() + " HTTP/1.1\r\n");
            slow.push_back(fd);
        }
    ASSERT_EQ(held.size() + slow.size(), static_cast<size_t>(kIdle + kSlow))
        << "the listener took every connection";
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        for (int line = 0; !done; ++line) {
            for (int fd : slow)
                say(fd, "X-Line-" + std::to_string(line) + ": 1\r\n");
            for (int tick = 0; tick < 20 && !done; ++tick)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    // The page, loaded again and again while they are held: its page and its socket, the
    // screen on it, and its input reaching the session.
    int served = 0;
    for (int round = 0; round < 6; ++round) {
        const display_test::Answer page = display_test::get(port, "/?token=" + front_end->token());
        EXPECT_EQ(page.status, 200) << "round " << round;
        display_test::PageClient socket(port, front_end->token());
        ASSERT_TRUE(socket.ok()) << "round " << round;
        EXPECT_TRUE(socket.next_frame()) << "round " << round;
        socket.send("keydown 13 0 0");
        const auto event = front_end->next_event_before(std::chrono::steady_clock::now() +
                                                        std::chrono::seconds(10));
        EXPECT_TRUE(event && event->virtual_key == 13) << "round " << round;
        served += page.status == 200 && event;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_EQ(served, 6);

    done = true;
    trickle.join();
    for (int fd : held)
        ::close(fd);
    for (int fd : slow)
        ::close(fd);
}

} // namespace
