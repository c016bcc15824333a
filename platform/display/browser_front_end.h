// The session in a browser page: a small HTTP server on 127.0.0.1, on a thread of its own,
// that serves the page, the latest frame and takes the page's input. The session stays on
// its one thread; the two meet only in the frame and the input queue below, under one mutex.
//
//   GET  /?token=T                   the page
//   GET  /frame?token=T&after=N      the frame after number N, as PNG (X-Frame: its number);
//                                    waits for one up to a while, then 204
//   POST /input?token=T              lines of input (browser_input.h)
//   X-Session: ended on every answer once the program has ended.
// Anything without the token, or with a Host other than 127.0.0.1:PORT or localhost:PORT
// (a page elsewhere reaching us through a name it controls), is answered 403.
#pragma once

#include "display/frame_pacer.h"
#include "display/session_display.h"
#include "gdi/surface.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace display {

class BrowserFrontEnd final : public SessionDisplay {
  public:
    // Listens on port (none: any free one). Nothing when the port cannot be had; *error
    // says why.
    static std::unique_ptr<BrowserFrontEnd> open(int screen_width, int screen_height,
                                                 std::optional<uint16_t> port, std::string* error);
    // Lingers a little after mark_ended, so that an open page learns of the end.
    ~BrowserFrontEnd() override;

    bool wants_frame() override;
    void present(const gdi::Surface& frame) override;
    std::optional<user::InputEvent> next_event(user::WaitKind wait) override;
    std::optional<user::InputEvent>
    next_event_before(std::chrono::steady_clock::time_point deadline) override;
    void mark_ended() override;
    std::string address() const override;

    uint16_t port() const { return m_port; }
    const std::string& token() const { return m_token; }

    // How long a page waits for a frame before asking again, and how long the server stays
    // after the end for a page to hear of it.
    static constexpr auto kFrameWait = std::chrono::seconds(2);
    static constexpr size_t kWorkers = 32;
    static constexpr auto kLingerAfterEnd = std::chrono::seconds(3);

  private:
    BrowserFrontEnd(int width, int height);
    void install_routes();
    bool allowed(const httplib::Request& request) const;
    void serve_frame(const httplib::Request& request, httplib::Response& response);
    void take_input(const httplib::Request& request, httplib::Response& response);
    // The next event the page sent, with m_mutex held; nothing when none waits.
    std::optional<user::InputEvent> next_pending();
    // Blocks until the page sends an event, or until the deadline when one is given.
    std::optional<user::InputEvent>
    wait_for_event(std::optional<std::chrono::steady_clock::time_point> deadline);

    const int m_width;
    const int m_height;
    const std::string m_token;
    uint16_t m_port = 0;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    FramePacer m_pacer;      // the session's thread only
    uint8_t m_modifiers = 0; // held at the last event given to the session

    // ---- Shared with the server's threads ----
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    gdi::Surface m_frame;
    uint64_t m_frame_number = 0; // 0: none yet
    std::deque<user::InputEvent> m_input;
    bool m_ended = false;
    bool m_end_heard = false;   // a page has been told of the end
    bool m_page_polled = false; // some page has asked for a frame
    bool m_stopping = false;

    // The PNG of the newest frame asked for, made once however many pages ask.
    std::mutex m_encode_mutex;
    std::vector<uint8_t> m_png;
    uint64_t m_png_number = 0;
};

} // namespace display
