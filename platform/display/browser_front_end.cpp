#include "display/browser_front_end.h"

#include "display/access_token.h"
#include "display/browser_input.h"
#include "display/browser_page.h"
#include "gdi/png_writer.h"
#include "win16/user.h"

#include <httplib.h>

#include <cstring>

namespace display {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr size_t kMaxInputBody = 64 * 1024;

void refuse(httplib::Response& response) {
    response.status = 403;
    response.set_content("Forbidden\n", "text/plain");
}

} // namespace

BrowserFrontEnd::BrowserFrontEnd(int width, int height)
    : m_width(width), m_height(height), m_token(make_access_token()),
      m_server(std::make_unique<httplib::Server>()) {}

std::unique_ptr<BrowserFrontEnd>
BrowserFrontEnd::open(int width, int height, std::optional<uint16_t> port, std::string* error) {
    std::unique_ptr<BrowserFrontEnd> front_end(new BrowserFrontEnd(width, height));
    httplib::Server& server = *front_end->m_server;
    server.set_address_family(AF_INET);
    server.set_payload_max_length(kMaxInputBody);
    server.set_keep_alive_timeout(2);
    // A page's frame request waits for the next frame on a worker of its own; abandoned
    // requests (a page reloaded or closed) hold theirs until the wait ends, so there are
    // enough workers that input never queues behind them.
    server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    // The library's default shares the port (SO_REUSEPORT), which would let a second
    // listener take half of our connections; a taken port must be refused instead.
    server.set_socket_options([](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    front_end->install_routes();
    if (port && *port != 0) {
        if (!server.bind_to_port(kLoopback, *port)) {
            if (error)
                *error =
                    "cannot listen on 127.0.0.1 port " + std::to_string(*port) + " (is it in use?)";
            return nullptr;
        }
        front_end->m_port = *port;
    } else {
        const int chosen = server.bind_to_any_port(kLoopback);
        if (chosen <= 0) {
            if (error)
                *error = "cannot listen on any port of 127.0.0.1";
            return nullptr;
        }
        front_end->m_port = static_cast<uint16_t>(chosen);
    }
    front_end->m_thread = std::thread([&server] { server.listen_after_bind(); });
    // A stop before the server runs would be lost and leave the thread listening forever.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server.is_running() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return front_end;
}

BrowserFrontEnd::~BrowserFrontEnd() {
    {
        std::unique_lock lock(m_mutex);
        if (m_ended && m_page_polled)
            m_changed.wait_for(lock, kLingerAfterEnd, [this] { return m_end_heard; });
        m_stopping = true;
    }
    m_changed.notify_all();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

std::string BrowserFrontEnd::address() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/?token=" + m_token;
}

bool BrowserFrontEnd::allowed(const httplib::Request& request) const {
    const std::string host = request.get_header_value("Host");
    const std::string port = ":" + std::to_string(m_port);
    if (host != kLoopback + port && host != "localhost" + port)
        return false;
    // A browser names the page that sends; only ours may.
    if (request.has_header("Origin")) {
        const std::string origin = request.get_header_value("Origin");
        if (origin != "http://" + host)
            return false;
    }
    return same_token(request.get_param_value("token"), m_token);
}

void BrowserFrontEnd::install_routes() {
    httplib::Server& server = *m_server;
    server.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            if (!allowed(request)) {
                refuse(response);
                return httplib::Server::HandlerResponse::Handled;
            }
            response.set_header("Cache-Control", "no-store");
            response.set_header("Referrer-Policy", "no-referrer");
            response.set_header("X-Content-Type-Options", "nosniff");
            return httplib::Server::HandlerResponse::Unhandled;
        });
    server.Get("/", [this](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Security-Policy",
                            "default-src 'none'; script-src 'unsafe-inline'; "
                            "style-src 'unsafe-inline'; connect-src 'self'; img-src blob:; "
                            "frame-ancestors 'none'");
        response.set_content(browser_page(m_token, m_width, m_height), "text/html; charset=utf-8");
        std::lock_guard lock(m_mutex);
        if (m_ended)
            response.set_header("X-Session", "ended");
    });
    server.Get("/frame", [this](const httplib::Request& request, httplib::Response& response) {
        serve_frame(request, response);
    });
    server.Post("/input", [this](const httplib::Request& request, httplib::Response& response) {
        take_input(request, response);
    });
}

void BrowserFrontEnd::serve_frame(const httplib::Request& request, httplib::Response& response) {
    uint64_t after = 0;
    const std::string after_text = request.get_param_value("after");
    if (!after_text.empty())
        after = std::strtoull(after_text.c_str(), nullptr, 10);

    gdi::Surface snapshot;
    uint64_t number = 0;
    {
        std::unique_lock lock(m_mutex);
        m_page_polled = true;
        m_changed.wait_for(lock, kFrameWait,
                           [&] { return m_frame_number > after || m_ended || m_stopping; });
        number = m_frame_number;
        if (m_ended) {
            response.set_header("X-Session", "ended");
            m_end_heard = true;
            m_changed.notify_all();
        }
        if (number > after)
            snapshot = m_frame;
    }
    if (number <= after) {
        response.set_header("X-Frame", std::to_string(number));
        response.status = 204;
        return;
    }
    std::lock_guard encode(m_encode_mutex);
    if (m_png_number < number) {
        m_png = gdi::encode_png(snapshot, gdi::PngCompression::Fast);
        m_png_number = number;
    }
    // A newer frame than the snapshot may have been encoded meanwhile; either will do.
    response.set_header("X-Frame", std::to_string(m_png_number));
    response.set_content(reinterpret_cast<const char*>(m_png.data()), m_png.size(), "image/png");
}

void BrowserFrontEnd::take_input(const httplib::Request& request, httplib::Response& response) {
    auto events = parse_browser_input(request.body, m_width, m_height);
    {
        std::lock_guard lock(m_mutex);
        if (m_ended)
            response.set_header("X-Session", "ended");
        for (const auto& event : events) {
            // Moves in a row mean only where the mouse is now.
            if (event.kind == user::InputKind::MouseMove && !m_input.empty() &&
                m_input.back().kind == user::InputKind::MouseMove)
                m_input.back() = event;
            else
                m_input.push_back(event);
        }
    }
    m_changed.notify_all();
    response.status = 204;
}

bool BrowserFrontEnd::wants_frame() {
    return m_pacer.wants_frame(FramePacer::Clock::now());
}

void BrowserFrontEnd::present(const gdi::Surface& frame) {
    m_pacer.presented(FramePacer::Clock::now());
    {
        std::lock_guard lock(m_mutex);
        const size_t bytes = static_cast<size_t>(frame.width()) * frame.height() * 4;
        if (m_frame_number != 0 && frame.width() == m_frame.width() &&
            frame.height() == m_frame.height() &&
            std::memcmp(frame.data(), m_frame.data(), bytes) == 0)
            return; // the page already shows it
        m_frame = frame;
        ++m_frame_number;
    }
    m_changed.notify_all();
}

std::optional<user::InputEvent> BrowserFrontEnd::next_event(user::WaitKind wait) {
    if (wait == user::WaitKind::Idle) {
        m_pacer.idle_wait();
        return wait_for_event(std::nullopt);
    }
    std::lock_guard lock(m_mutex);
    return next_pending();
}

std::optional<user::InputEvent>
BrowserFrontEnd::next_event_before(std::chrono::steady_clock::time_point deadline) {
    m_pacer.idle_wait();
    return wait_for_event(deadline);
}

std::optional<user::InputEvent> BrowserFrontEnd::next_pending() {
    if (m_input.empty())
        return std::nullopt;
    user::InputEvent event = m_input.front();
    m_input.pop_front();
    m_modifiers = event.modifiers;
    return event;
}

std::optional<user::InputEvent>
BrowserFrontEnd::wait_for_event(std::optional<std::chrono::steady_clock::time_point> deadline) {
    std::unique_lock lock(m_mutex);
    const auto has_input = [this] { return !m_input.empty(); };
    for (;;) {
        if (auto event = next_pending())
            return event;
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

void BrowserFrontEnd::mark_ended() {
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_all();
}

} // namespace display
