// The session in a browser page, served by a PageServer on a thread of its own. The session
// stays on its one thread; the two meet only in the state under m_mutex below: the newest
// frame, the input the driving page sent, the page's clipboard text and the end.
//
// The page's socket carries frames out (frame_update.h) and the session's news
// (page_news.h); in, it carries lines of input (browser_input.h) and two requests of the
// page's own: "takeover" (drive the session from this page) and "paste\n" TEXT (the text the
// person pasted, which becomes the session's clipboard before the key that pastes it).
#pragma once

#include "display/driving_pages.h"
#include "display/frame_pacer.h"
#include "display/page_server.h"
#include "display/session_display.h"
#include "gdi/surface.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace display {

class BrowserFrontEnd final : public SessionDisplay, private PageServer::Handler {
  public:
    // Listens on port (none: any free one). Nothing when the port cannot be had; *error
    // says why.
    static std::unique_ptr<BrowserFrontEnd> open(int screen_width, int screen_height,
                                                 std::optional<uint16_t> port, std::string* error);
    // Lingers a little after mark_ended, until the pages open then have heard of the end.
    ~BrowserFrontEnd() override;

    bool wants_frame() override;
    void present(const gdi::Surface& frame) override;
    void beep() override;
    void clipboard_changed(const std::string& text) override;
    std::optional<std::string> newer_host_text() override;
    std::optional<user::InputEvent> next_event(user::WaitKind wait) override;
    std::optional<user::InputEvent>
    next_event_before(std::chrono::steady_clock::time_point deadline) override;
    void mark_ended(int status, const std::string& summary) override;
    std::string address() const override;
    void end_from_outside() override;

    uint16_t port() const { return m_server->port(); }
    const std::string& token() const { return m_token; }

    static constexpr auto kLingerAfterEnd = std::chrono::seconds(3);

  private:
    BrowserFrontEnd(int width, int height);

    // ---- PageServer::Handler, on the server's thread ----
    std::string page() override;
    std::string refused_page() override;
    void page_opened(PageServer::PageId page) override;
    void page_message(PageServer::PageId page, std::string_view text) override;
    void page_closed(PageServer::PageId page) override;
    std::vector<uint8_t> next_frame(PageServer::PageId page) override;

    // Every page whose role has changed hears of it.
    void tell_roles();
    // What the driving page holds down is let go when it stops driving.
    void release_held();
    void take_lines(std::string_view lines);

    // The next event the page sent, with m_mutex held; nothing when none waits.
    std::optional<user::InputEvent> next_pending();
    // Blocks until the page sends an event, or until the deadline when one is given.
    std::optional<user::InputEvent>
    wait_for_event(std::optional<std::chrono::steady_clock::time_point> deadline);
    // Beeps for the characters the page typed that cp1252 lacks, on the session's thread.
    void beep_for_dropped();

    const int m_width;
    const int m_height;
    const std::string m_token;
    std::unique_ptr<PageServer> m_server;

    // ---- The session's thread only ----
    FramePacer m_pacer;
    uint8_t m_modifiers = 0; // held at the last event given to the session

    // ---- The server's thread only ----
    struct Shown {
        gdi::Surface screen; // what the page shows
        uint64_t number = 0; // of the frame it shows; 0: none yet
        std::string told_role;
    };
    DrivingPages m_driving;
    std::map<PageServer::PageId, Shown> m_shown;
    std::set<int> m_held_keys; // by the driving page
    std::set<user::MouseButton> m_held_buttons;
    POINT m_last_point{};

    // ---- Shared, under m_mutex ----
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    gdi::Surface m_frame;
    uint64_t m_frame_number = 0; // 0: none yet
    std::deque<user::InputEvent> m_input;
    size_t m_dropped_characters = 0;
    std::optional<std::string> m_pasted; // UTF-8, as pasted; newer than the session's clipboard
    bool m_ended = false;
    std::string m_end_news;
    bool m_end_counted = false; // the pages to tell of the end are known
    size_t m_end_unheard = 0;   // pages still to be told of it
    bool m_closed_from_outside = false;
};

} // namespace display
