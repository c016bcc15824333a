// The browser page's server: HTTP and WebSocket on 127.0.0.1, on one thread of its own that
// waits on every connection at once, so that a connection costs a socket and never a worker.
//
//   GET /?token=T        the page (any other token: a page that says the address is not
//                        the session's, and nothing else)
//   GET /ws?token=T      the page's socket: frames out as binary messages, input and the
//                        page's requests in as text messages, the session's news out as text
// Anything without the token, or with a Host other than 127.0.0.1:PORT or localhost:PORT, or
// sent by another page (Origin), is answered 403. A request must arrive whole within
// kRequestDeadline of the connection's first wait for it, however slowly it trickles, and
// connections that have not shown the token are held to a number of their own
// (ConnectionBudget), so that nobody without it can keep the page from being served.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace display {

class PageServer {
  public:
    using PageId = uint64_t;

    // What the server asks of the front-end, always on the server's thread.
    class Handler {
      public:
        virtual ~Handler() = default;
        virtual std::string page() = 0;         // the page, for the right token
        virtual std::string refused_page() = 0; // for a wrong or stale one
        virtual void page_opened(PageId page) = 0;
        virtual void page_message(PageId page, std::string_view text) = 0;
        virtual void page_closed(PageId page) = 0;
        // The next frame message for the page (frame_update.h); empty when it is up to date.
        virtual std::vector<uint8_t> next_frame(PageId page) = 0;
    };

    static constexpr auto kRequestDeadline = std::chrono::seconds(5);
    static constexpr auto kWriteDeadline = std::chrono::seconds(10);
    static constexpr size_t kUnverifiedConnections = 256;
    static constexpr size_t kVerifiedConnections = 64;
    static constexpr size_t kPages = 16;
    static constexpr size_t kMaxRequestBody = 64 * 1024;
    static constexpr size_t kMaxPageMessage = 1024 * 1024; // a paste may be long

    // Listens on port (none or 0: any free one); nothing when the port cannot be had, with
    // *error saying why.
    static std::unique_ptr<PageServer> open(Handler& handler, std::string token,
                                            std::optional<uint16_t> port, std::string* error);
    // Closes every connection and ends the thread; the handler is not called after it.
    void stop();
    ~PageServer(); // stops
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    uint16_t port() const;

    // Runs work on the server's thread; from any thread.
    void post(std::function<void()> work);
    // The rest on the server's thread only.
    // Queues a text message; on_sent runs once it is written, or once the page has gone.
    void send_text(PageId page, std::string message, std::function<void()> on_sent = {});
    // Every page asks for its next frame as soon as its socket is free.
    void frames_changed();
    // The pages open now.
    std::vector<PageId> pages() const;

    struct Impl;

  private:
    explicit PageServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace display
