/*
 * Joins a session on one thread to its browser pages on the server's thread. Frames go in through
 * present, which keeps the newest under m_mutex; next_frame later works out what differs for one
 * page. Input comes the other way: page_message checks that the page drives, take_lines queues its
 * events and wakes the session, and next_event or next_event_before hands them out. News for the
 * pages is posted to the server's thread, because m_driving and m_shown are used there without a
 * lock. After mark_ended the destructor gives the pages time to hear of it, then stops the server.
 */
#include "display/browser_front_end.h"

#include "base/codepage.h"
#include "display/access_token.h"
#include "display/browser_input.h"
#include "display/browser_page.h"
#include "display/frame_update.h"
#include "display/page_news.h"
#include "display/typed_text.h"
#include "win16/user.h"

#include <cstring>
#include <utility>

namespace display {

BrowserFrontEnd::BrowserFrontEnd(int width, int height)
    : m_width(width), m_height(height), m_token(make_access_token()) {}

std::unique_ptr<BrowserFrontEnd>
BrowserFrontEnd::open(int width, int height, std::optional<uint16_t> port, std::string* error) {
    std::unique_ptr<BrowserFrontEnd> front_end(new BrowserFrontEnd(width, height));
    front_end->m_server = PageServer::open(*front_end, front_end->m_token, port, error);
    // Returning null destroys front_end while m_server is still empty, which is why the destructor
    // tests it.
    if (!front_end->m_server)
        return nullptr;
    return front_end;
}

BrowserFrontEnd::~BrowserFrontEnd() {
    {
        std::unique_lock lock(m_mutex);
        // m_end_unheard is also 0 before the posted job has counted the pages, so m_end_counted
        // must be true too; otherwise the wait would end before anyone was told. A page that never
        // confirms costs at most kLingerAfterEnd.
        if (m_ended && m_server)
            m_changed.wait_for(lock, kLingerAfterEnd,
                               [this] { return m_end_counted && m_end_unheard == 0; });
    }
    // The server's thread calls into this object: it ends before anything else here does.
    if (m_server)
        m_server->stop();
}

std::string BrowserFrontEnd::address() const {
    return "http://127.0.0.1:" + std::to_string(port()) + "/?token=" + m_token;
}

// ---- The session's side --------------------------------------------------------------------

bool BrowserFrontEnd::wants_frame() {
    return m_pacer.wants_frame(FramePacer::Clock::now());
}

void BrowserFrontEnd::present(const gdi::Surface& frame) {
    m_pacer.presented(FramePacer::Clock::now());
    {
        std::lock_guard lock(m_mutex);
        // Four bytes a pixel: 640 by 480 compares 1,228,800 bytes. The sizes are checked before
        // memcmp, which could otherwise read past the end of a smaller m_frame.
        const size_t bytes = static_cast<size_t>(frame.width()) * frame.height() * 4;
        if (m_frame_number != 0 && frame.width() == m_frame.width() &&
            frame.height() == m_frame.height() &&
            std::memcmp(frame.data(), m_frame.data(), bytes) == 0)
            return; // the pages already show it
        m_frame = frame;
        ++m_frame_number;
    }
    m_server->post([this] { m_server->frames_changed(); });
}

void BrowserFrontEnd::beep() {
    // The driver is looked up when the job runs, not when it is posted, so after a takeover in
    // between the new driver gets the beep. With no driver it is dropped.
    m_server->post([this] {
        if (auto driver = m_driving.driver())
            m_server->send_text(*driver, news::beep());
    });
}

void BrowserFrontEnd::clipboard_changed(const std::string& text) {
    std::string message = news::clipboard(text);
    {
        // The session's own text is now the newest: an older paste must not come back.
        std::lock_guard lock(m_mutex);
        m_pasted.reset();
    }
    m_server->post([this, message = std::move(message)] {
        if (auto driver = m_driving.driver())
            m_server->send_text(*driver, message);
    });
}

std::optional<std::string> BrowserFrontEnd::newer_host_text() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_pasted, std::nullopt);
}

void BrowserFrontEnd::mark_ended(int status, const std::string& summary) {
    std::string message = news::ended(status, summary);
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        // Kept for pages that open later: page_opened sends it to them.
        m_end_news = message;
    }
    m_server->post([this, message = std::move(message)] {
        const std::vector<PageServer::PageId> pages = m_server->pages();
        {
            std::lock_guard lock(m_mutex);
            // Set before the first send, because each callback takes one off: three pages go 3, 2,
            // 1, 0, and with no pages the destructor need not wait.
            m_end_unheard = pages.size();
            m_end_counted = true;
        }
        m_changed.notify_all();
        for (PageServer::PageId page : pages)
            m_server->send_text(page, message, [this] {
                {
                    std::lock_guard lock(m_mutex);
                    --m_end_unheard;
                }
                m_changed.notify_all();
            });
    });
}

void BrowserFrontEnd::end_from_outside() {
    {
        std::lock_guard lock(m_mutex);
        // Nothing clears this, so each later call of wait_for_event returns EndSession again.
        m_closed_from_outside = true;
    }
    m_changed.notify_all();
}

std::optional<user::InputEvent> BrowserFrontEnd::next_event(user::WaitKind wait) {
    beep_for_dropped();
    if (wait == user::WaitKind::Idle) {
        m_pacer.idle_wait();
        return wait_for_event(std::nullopt);
    }
    std::lock_guard lock(m_mutex);
    return next_pending();
}

std::optional<user::InputEvent>
BrowserFrontEnd::next_event_before(std::chrono::steady_clock::time_point deadline) {
    beep_for_dropped();
    m_pacer.idle_wait();
    return wait_for_event(deadline);
}

void BrowserFrontEnd::beep_for_dropped() {
    size_t dropped = 0;
    {
        std::lock_guard lock(m_mutex);
        dropped = std::exchange(m_dropped_characters, 0);
    }
    for (size_t i = 0; i < dropped; ++i)
        MessageBeep(0);
}

std::optional<user::InputEvent> BrowserFrontEnd::next_pending() {
    if (m_input.empty())
        return std::nullopt;
    user::InputEvent event = m_input.front();
    m_input.pop_front();
    // Remembered for the mouse move that wait_for_event makes up, so that it carries the modifiers
    // last seen.
    m_modifiers = event.modifiers;
    return event;
}

std::optional<user::InputEvent>
BrowserFrontEnd::wait_for_event(std::optional<std::chrono::steady_clock::time_point> deadline) {
    // The loop tries, in this order: the end from outside, even with input queued; then input;
    // then beeps; then the refresh of a stale frame; then a plain wait. After a wake it starts
    // from the top, so the end still comes first.
    std::unique_lock lock(m_mutex);
    const auto has_input = [this] {
        return !m_input.empty() || m_dropped_characters != 0 || m_closed_from_outside;
    };
    for (;;) {
        if (m_closed_from_outside) {
            user::InputEvent end;
            end.kind = user::InputKind::EndSession;
            return end;
        }
        if (auto event = next_pending())
            return event;
        if (m_dropped_characters != 0) {
            // beep_for_dropped locks m_mutex itself, and one thread cannot lock a std::mutex
            // twice.
            lock.unlock();
            beep_for_dropped();
            lock.lock();
            continue;
        }
        // With the deadline in 10 ms and the refresh due in 16, this branch is skipped and the
        // deadline ends the wait below; with the refresh due in 5, the refresh comes first.
        if (m_pacer.stale() && (!deadline || m_pacer.refresh_due() < *deadline)) {
            // The last frame was refused and nothing else would bring the page up to date:
            // a mouse move where the cursor stands makes the session show it, as Windows
            // itself moves the mouse in place when the screen changes under it.
            if (!m_changed.wait_until(lock, m_pacer.refresh_due(), has_input)) {
                POINT cursor{};
                GetCursorPos(&cursor);
                return user::mouse_event(user::InputKind::MouseMove, cursor, m_modifiers);
            }
            continue;
        }
        if (!deadline)
            m_changed.wait(lock, has_input);
        else if (!m_changed.wait_until(lock, *deadline, has_input))
            return std::nullopt;
    }
}

// ---- The pages' side, on the server's thread -----------------------------------------------

std::string BrowserFrontEnd::page() {
    return browser_page(m_token, m_width, m_height);
}

std::string BrowserFrontEnd::refused_page() {
    // Qualified, since the bare name would find this member and call it without end.
    return display::refused_page();
}

void BrowserFrontEnd::page_opened(PageServer::PageId page) {
    m_driving.open(page);
    // A fresh entry has number 0, so any frame counts as new for this page. It must exist before
    // tell_roles, which walks m_shown.
    m_shown[page] = Shown{};
    tell_roles();
    std::string end_news;
    {
        std::lock_guard lock(m_mutex);
        end_news = m_end_news;
    }
    if (!end_news.empty())
        m_server->send_text(page, end_news);
}

void BrowserFrontEnd::page_closed(PageServer::PageId page) {
    if (m_driving.drives(page))
        release_held();
    m_driving.close(page);
    m_shown.erase(page);
    tell_roles();
}

void BrowserFrontEnd::tell_roles() {
    const bool anyone = m_driving.driver().has_value();
    for (auto& [page, shown] : m_shown) {
        std::string role = news::role(m_driving.role(page), anyone);
        if (role == shown.told_role)
            continue;
        shown.told_role = role;
        m_server->send_text(page, std::move(role));
    }
}

void BrowserFrontEnd::page_message(PageServer::PageId page, std::string_view text) {
    if (text == "takeover") {
        if (!m_driving.drives(page)) {
            // These releases are queued before the new driver's lines are accepted, so they cannot
            // undo its own presses.
            release_held();
            m_driving.take_over(page);
            tell_roles();
        }
        return;
    }
    if (!m_driving.drives(page))
        return; // a watching page shows the screen and nothing more
    constexpr std::string_view kPaste = "paste\n";
    if (text.substr(0, kPaste.size()) == kPaste) {
        // A paste is text, not keys: it goes whole, and the session's clipboard leaves out
        // what cp1252 lacks.
        std::lock_guard lock(m_mutex);
        // Replaces a paste not yet fetched; "paste\nabc" keeps "abc". The session is not woken
        // here: the key line that the page sends next does that.
        m_pasted = std::string(text.substr(kPaste.size()));
        return;
    }
    take_lines(text);
}

void BrowserFrontEnd::take_lines(std::string_view lines) {
    PageInput input = parse_browser_input(lines, m_width, m_height);
    for (const user::InputEvent& event : input.events) {
        switch (event.kind) {
        case user::InputKind::KeyDown:
            // Key 0, a character without a key of its own, lands here too; release_held skips it.
            m_held_keys.insert(event.virtual_key);
            break;
        case user::InputKind::KeyUp:
            m_held_keys.erase(event.virtual_key);
            break;
        case user::InputKind::MouseDown:
            m_held_buttons.insert(event.button);
            break;
        case user::InputKind::MouseUp:
            m_held_buttons.erase(event.button);
            break;
        default:
            break;
        }
        if (event.kind == user::InputKind::MouseMove || event.kind == user::InputKind::MouseDown ||
            event.kind == user::InputKind::MouseUp)
            m_last_point = event.point;
    }
    {
        std::lock_guard lock(m_mutex);
        m_dropped_characters += input.dropped_characters;
        // Moves to (10,10), (12,11) and (15,11) leave one event at (15,11), and the first may also
        // replace a move still queued from an earlier message. A press between two moves keeps
        // both, so the order around it stands.
        for (const auto& event : input.events) {
            // Moves in a row mean only where the mouse is now.
            if (event.kind == user::InputKind::MouseMove && !m_input.empty() &&
                m_input.back().kind == user::InputKind::MouseMove)
                m_input.back() = event;
            else
                m_input.push_back(event);
        }
    }
    m_changed.notify_all();
}

void BrowserFrontEnd::release_held() {
    if (m_held_keys.empty() && m_held_buttons.empty())
        return;
    {
        std::lock_guard lock(m_mutex);
        for (user::MouseButton button : m_held_buttons) {
            auto up = user::mouse_event(user::InputKind::MouseUp, m_last_point);
            up.button = button;
            m_input.push_back(up);
        }
        for (int key : m_held_keys)
            if (key != 0)
                m_input.push_back(user::key_event(user::InputKind::KeyUp, key));
    }
    m_held_keys.clear();
    m_held_buttons.clear();
    m_changed.notify_all();
}

std::vector<uint8_t> BrowserFrontEnd::next_frame(PageServer::PageId page) {
    auto found = m_shown.find(page);
    if (found == m_shown.end())
        return {};
    Shown& shown = found->second;
    std::optional<RECT> changed;
    {
        std::lock_guard lock(m_mutex);
        if (m_frame_number == 0 || shown.number == m_frame_number)
            return {};
        // Compared with what this page last got, not with the frame before: a page at frame 5 when
        // 8 is the newest gets one update from 5 to 8, and 6 and 7 are not sent to it.
        changed = changed_rectangle(shown.screen, m_frame);
        shown.screen = m_frame;
        shown.number = m_frame_number;
    }
    if (!changed)
        return {};
    // Built after the lock is released, from this page's own copy, so present need not wait for
    // it.
    return frame_update(shown.screen, *changed);
}

} // namespace display
