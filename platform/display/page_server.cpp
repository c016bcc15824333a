/*
 * Serves the browser page over HTTP and WebSocket on the loopback address, with one io_context run
 * by one thread, so the maps and flags need no lock. A connection begins as an HttpConnection,
 * which reads a request, checks host, origin and token, and either answers it or hands its stream
 * to a PageSocket under the same id. Pending handlers hold a shared_ptr to either kind, so closing
 * a socket fails those handlers and lets the object go. open() queues the first accept before the
 * thread starts; stop() posts the teardown to that thread and joins it.
 */
#include "display/page_server.h"

#include "display/access_token.h"
#include "display/connection_budget.h"

// Boost 1.74's Asio uses std::exchange without including its header.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <map>
#include <thread>

namespace display {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

namespace {

constexpr const char* kLoopback = "127.0.0.1";

// The value of name in a target's query ("/ws?token=abc"); empty when it is not there.
std::string_view query_value(std::string_view target, std::string_view name) {
    // For "/ws?token=abc" question is 3, the query is "token=abc", and the pair splits at equals 5
    // into "token" and "abc". The first match wins and nothing is percent-decoded. The result
    // points into target, so it must not outlive the request's text.
    const size_t question = target.find('?');
    if (question == std::string_view::npos)
        return {};
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const size_t equals = pair.find('=');
        if (pair.substr(0, equals) == name)
            return equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    }
    return {};
}

std::string_view path_of(std::string_view target) {
    return target.substr(0, target.find('?'));
}

std::string_view as_view(beast::string_view text) {
    return {text.data(), text.size()};
}

} // namespace

// What the server can close to make room: a connection waiting for its request, or a page.
class Closable {
  public:
    virtual ~Closable() = default;
    virtual void close() = 0;
};

class HttpConnection;
class PageSocket;

struct PageServer::Impl {
    Impl(Handler& handler, std::string token)
        : handler(handler), token(std::move(token)),
          budget({kUnverifiedConnections, kVerifiedConnections}) {}

    void accept();
    void admit(tcp::socket socket);
    void release(ConnectionBudget::Id id);
    void open_page(std::shared_ptr<PageSocket> page);
    void page_gone(PageId id);
    void close_all();
    bool allowed_host(const Request& request, std::string* host) const;
    bool has_token(const Request& request) const {
        return same_token(query_value(as_view(request.target()), "token"), token);
    }

    Handler& handler;
    const std::string token;
    // Written once in open(), before the thread starts, so port() can read it from any thread.
    uint16_t port = 0;
    ConnectionBudget budget;
    uint64_t next_id = 0;
    bool stopping = false;
    // Weak, because the pending handlers own the connections: a strong entry here would keep an
    // HttpConnection from reaching the destructor that releases its place in the budget.
    std::map<ConnectionBudget::Id, std::weak_ptr<Closable>> connections;
    std::map<PageId, std::shared_ptr<PageSocket>> pages;
    // Last, so that it goes first: the handlers it still holds release into the maps above.
    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    asio::steady_timer accept_retry{io};
    std::thread thread;
};

// ---- A page's socket -----------------------------------------------------------------------

class PageSocket final : public Closable, public std::enable_shared_from_this<PageSocket> {
  public:
    PageSocket(PageServer::Impl& server, beast::tcp_stream stream, PageServer::PageId id)
        : m_server(server), m_socket(std::move(stream)), m_id(id) {}

    PageServer::PageId id() const { return m_id; }

    void start(Request request) {
        // The WebSocket stream keeps its own timeouts, set next; the deadline left over from the
        // HTTP request would otherwise still cut the connection.
        beast::get_lowest_layer(m_socket).expires_never();
        m_socket.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        m_socket.read_message_max(PageServer::kMaxPageMessage);
        m_socket.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
            if (ec)
                return self->gone();
            // Set before open_page, because the handler may call send_text from page_opened and
            // pump writes nothing until the socket is open. It also tells gone() that this page
            // was announced and must be reported closed.
            self->m_open = true;
            self->m_server.open_page(self);
            self->read();
            self->pump();
        });
    }

    // Drops the TCP connection without a WebSocket closing handshake. The read or write under way
    // then fails, and its handler does the cleanup through gone().
    void close() override {
        beast::error_code ec;
        beast::get_lowest_layer(m_socket).socket().close(ec);
    }

    void send_text(std::string message, std::function<void()> on_sent) {
        if (m_gone) {
            if (on_sent)
                on_sent();
            return;
        }
        m_texts.push_back({std::make_shared<std::string>(std::move(message)), std::move(on_sent)});
        pump();
    }

    // Only a flag is raised, so ten changes during one slow write lead to a single next_frame call
    // once that write is done.
    void frames_changed() {
        m_frame_wanted = true;
        pump();
    }

  private:
    struct Text {
        std::shared_ptr<std::string> message;
        std::function<void()> on_sent;
    };

    void read() {
        m_socket.async_read(m_in, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec)
                return self->gone();
            const std::string text = beast::buffers_to_string(self->m_in.data());
            // The text was copied out first, so the buffer can be emptied here; otherwise the next
            // message would be appended to this one.
            self->m_in.consume(self->m_in.size());
            if (self->m_socket.got_text())
                self->m_server.handler.page_message(self->m_id, text);
            self->read();
        });
    }

    // One write at a time, the newest frame first and then the news, so that a page that
    // falls behind skips frames instead of queueing them, and hears of the end only after it
    // shows the last screen.
    void pump() {
        // Beast allows one write at a time on a stream. A call that stops here because of
        // m_writing loses nothing: the write's completion calls pump again and finds the flag or
        // the queued text.
        if (!m_open || m_gone || m_writing)
            return;
        if (m_frame_wanted) {
            m_frame_wanted = false;
            // Asio's buffer does not own its bytes, so the completion handler holds the frame
            // until the write ends. An empty frame falls through to the texts.
            auto frame = std::make_shared<std::vector<uint8_t>>(m_server.handler.next_frame(m_id));
            if (!frame->empty()) {
                m_writing = true;
                m_socket.binary(true);
                m_socket.async_write(asio::buffer(*frame), [self = shared_from_this(),
                                                            frame](beast::error_code ec, size_t) {
                    self->m_writing = false;
                    if (ec)
                        return self->gone();
                    self->pump();
                });
                return;
            }
        }
        if (m_texts.empty())
            return;
        m_writing = true;
        auto message = m_texts.front().message;
        m_socket.text(true);
        m_socket.async_write(asio::buffer(*message),
                             [self = shared_from_this(), message](beast::error_code ec, size_t) {
                                 self->m_writing = false;
                                 // The message stayed at the front during the write, and gone()
                                 // leaves the queue's entries in place, so front() is valid here
                                 // even if a failed read ended the page meanwhile. It is popped
                                 // before on_sent runs because on_sent may call send_text, whose
                                 // pump would otherwise write the same message again.
                                 Text sent = std::move(self->m_texts.front());
                                 self->m_texts.pop_front();
                                 if (sent.on_sent)
                                     sent.on_sent();
                                 if (ec)
                                     return self->gone();
                                 self->pump();
                             });
    }

    // A failed read and a failed write can both arrive here, the second often caused by the
    // close() below, so only the first one does the work.
    void gone() {
        if (m_gone)
            return;
        // Set before the callbacks run: an on_sent that calls send_text is then answered at once
        // instead of growing m_texts while the loop walks it. The loop's exchange empties each
        // on_sent, so a write completing later does not run it a second time.
        m_gone = true;
        close();
        // Whoever waits for a message to be written hears that it never will be.
        for (Text& text : m_texts)
            if (text.on_sent)
                std::exchange(text.on_sent, nullptr)();
        if (m_open)
            m_server.page_gone(m_id);
        m_server.release(m_id);
    }

    PageServer::Impl& m_server;
    websocket::stream<beast::tcp_stream> m_socket;
    const PageServer::PageId m_id;
    beast::flat_buffer m_in;
    std::deque<Text> m_texts;
    bool m_open = false;
    bool m_gone = false;
    bool m_writing = false;
    // Starts true so that a new page gets its first frame without waiting for the screen to
    // change.
    bool m_frame_wanted = true;
};

// ---- A connection's requests ---------------------------------------------------------------

class HttpConnection final : public Closable, public std::enable_shared_from_this<HttpConnection> {
  public:
    HttpConnection(PageServer::Impl& server, tcp::socket socket, ConnectionBudget::Id id)
        : m_server(server), m_stream(std::move(socket)), m_id(id) {}
    // Reached when the last pending handler lets go: after an error, a missed deadline, an
    // eviction or a final answer. A connection that became a page skips the release, since
    // PageSocket::gone() gives up the same id.
    ~HttpConnection() override {
        if (!m_handed_over)
            m_server.release(m_id);
    }

    void read_request() {
        // A parser serves one message only, so each request gets a new one. m_buffer stays, as it
        // may already hold the start of the next request on a kept-alive connection.
        m_parser.emplace();
        m_parser->header_limit(16 * 1024);
        m_parser->body_limit(PageServer::kMaxRequestBody);
        // One deadline for the whole request, the wait for its first byte included: a
        // header that trickles in a line at a time gains nothing.
        m_stream.expires_after(PageServer::kRequestDeadline);
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = shared_from_this()](beast::error_code ec, size_t) {
                             if (!ec)
                                 self->answer(self->m_parser->release());
                         });
    }

    void close() override {
        beast::error_code ec;
        m_stream.socket().close(ec);
    }

  private:
    enum class After { Close, KeepAlive };

    // The checks run in a fixed order: host and origin, then the token, then the budget, and only
    // then the path. A request without the token therefore learns nothing about which paths exist.
    void answer(Request request) {
        std::string host;
        if (!m_server.allowed_host(request, &host))
            return respond(plain(request, http::status::forbidden, "Forbidden\n"), After::Close);
        const std::string_view path = path_of(as_view(request.target()));
        if (!m_server.has_token(request)) {
            if (path == "/" && request.method() == http::verb::get)
                return respond(
                    html(request, http::status::forbidden, m_server.handler.refused_page()),
                    After::Close);
            return respond(plain(request, http::status::forbidden, "Forbidden\n"), After::Close);
        }
        if (!m_server.budget.verify(m_id))
            return respond(plain(request, http::status::service_unavailable, "Too many\n"),
                           After::Close);
        if (path == "/ws" && websocket::is_upgrade(request)) {
            if (m_server.pages.size() >= PageServer::kPages)
                return respond(
                    plain(request, http::status::service_unavailable, "Too many pages\n"),
                    After::Close);
            // From here the stream belongs to the page. The map entry is replaced under the same
            // id so that eviction and close_all reach the page and not this emptied connection,
            // which goes when its handler returns.
            m_handed_over = true;
            auto page = std::make_shared<PageSocket>(m_server, std::move(m_stream), m_id);
            m_server.connections[m_id] = page;
            return page->start(std::move(request));
        }
        if (path == "/" && request.method() == http::verb::get) {
            Response response = html(request, http::status::ok, m_server.handler.page());
            response.set("Content-Security-Policy",
                         "default-src 'none'; script-src 'unsafe-inline'; "
                         "style-src 'unsafe-inline'; connect-src 'self' ws://" +
                             host + "; img-src blob:; frame-ancestors 'none'");
            return respond(std::move(response), After::KeepAlive);
        }
        respond(plain(request, http::status::not_found, "Not found\n"), After::KeepAlive);
    }

    static Response plain(const Request& request, http::status status, std::string body) {
        Response response{status, request.version()};
        response.set(http::field::content_type, "text/plain");
        response.body() = std::move(body);
        return response;
    }
    static Response html(const Request& request, http::status status, std::string body) {
        Response response{status, request.version()};
        response.set(http::field::content_type, "text/html; charset=utf-8");
        response.body() = std::move(body);
        return response;
    }

    void respond(Response response, After after) {
        // No Connection field has been set yet, so response.keep_alive() follows the version
        // copied from the request: true for HTTP/1.1, false for 1.0.
        const bool keep_alive = after == After::KeepAlive && response.keep_alive();
        response.keep_alive(keep_alive);
        response.set(http::field::cache_control, "no-store");
        response.set("Referrer-Policy", "no-referrer");
        response.set("X-Content-Type-Options", "nosniff");
        response.prepare_payload();
        // async_write takes the message by reference, so it is kept in a member until the write
        // completes.
        m_response = std::make_shared<Response>(std::move(response));
        m_stream.expires_after(PageServer::kWriteDeadline);
        http::async_write(m_stream, *m_response,
                          [self = shared_from_this(), keep_alive](beast::error_code ec, size_t) {
                              if (ec)
                                  return;
                              // The next read sets kRequestDeadline anew, so a kept-alive
                              // connection that stays idle is dropped after 5 seconds.
                              if (keep_alive)
                                  return self->read_request();
                              beast::error_code ignored;
                              // Ends only the sending side, so the client sees the end of the
                              // stream after the whole response; the socket itself closes with
                              // this object.
                              self->m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
                          });
    }

    PageServer::Impl& m_server;
    beast::tcp_stream m_stream;
    const ConnectionBudget::Id m_id;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    std::shared_ptr<Response> m_response;
    bool m_handed_over = false;
};

// ---- The server ----------------------------------------------------------------------------

bool PageServer::Impl::allowed_host(const Request& request, std::string* host) const {
    const std::string_view given = as_view(request[http::field::host]);
    const std::string suffix = ":" + std::to_string(port);
    if (given != kLoopback + suffix && given != "localhost" + suffix)
        return false;
    // A browser names the page that sends; only ours may.
    const auto origin = request.find(http::field::origin);
    // The origin must match the spelling used in Host: a page loaded from localhost may not call
    // 127.0.0.1. A request without Origin, such as a typed address, passes.
    if (origin != request.end() && as_view(origin->value()) != "http://" + std::string(given))
        return false;
    *host = std::string(given);
    return true;
}

void PageServer::Impl::accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        // Closing the acceptor completes the pending accept with an error, which must not start
        // the retry timer during teardown.
        if (stopping)
            return;
        if (ec) {
            // Out of descriptors, say: try again shortly rather than spin.
            accept_retry.expires_after(std::chrono::milliseconds(50));
            accept_retry.async_wait([this](beast::error_code wait_ec) {
                if (!wait_ec && !stopping)
                    accept();
            });
            return;
        }
        admit(std::move(socket));
        accept();
    });
}

void PageServer::Impl::admit(tcp::socket socket) {
    const ConnectionBudget::Id id = ++next_id;
    // The budget answers with the id that must make way, which can be the newcomer's own, or with
    // nothing when there is room.
    if (auto crowded = budget.admit(id)) {
        if (*crowded == id)
            return; // no room even for one: the socket closes as it goes
        // close() only starts the victim's end. Its entry goes now, and the victim's own release()
        // later finds nothing left to erase here.
        if (auto victim = connections[*crowded].lock())
            victim->close();
        connections.erase(*crowded);
    }
    auto connection = std::make_shared<HttpConnection>(*this, std::move(socket), id);
    connections[id] = connection;
    connection->read_request();
}

void PageServer::Impl::release(ConnectionBudget::Id id) {
    budget.release(id);
    connections.erase(id);
}

void PageServer::Impl::open_page(std::shared_ptr<PageSocket> page) {
    const PageId id = page->id();
    // Entered before the handler is told, so that page_opened can already send to this id and see
    // it in pages().
    pages[id] = std::move(page);
    handler.page_opened(id);
}

void PageServer::Impl::page_gone(PageId id) {
    // The entry goes first, so page_closed no longer finds the page in pages(). Once stopping is
    // set the handler hears nothing more.
    if (pages.erase(id) && !stopping)
        handler.page_closed(id);
}

void PageServer::Impl::close_all() {
    stopping = true;
    beast::error_code ec;
    acceptor.close(ec);
    accept_retry.cancel();
    // Strong references are gathered first: dropping the last one inside the loop would run a
    // destructor whose release() erases from the map being walked.
    std::vector<std::shared_ptr<Closable>> open;
    for (auto& [id, connection] : connections)
        if (auto alive = connection.lock())
            open.push_back(alive);
    for (auto& connection : open)
        connection->close();
    pages.clear();
}

std::unique_ptr<PageServer> PageServer::open(Handler& handler, std::string token,
                                             std::optional<uint16_t> port, std::string* error) {
    auto impl = std::make_unique<Impl>(handler, std::move(token));
    beast::error_code ec;
    const tcp::endpoint endpoint(asio::ip::make_address(kLoopback), port.value_or(0));
    // Each step runs only if the ones before it succeeded, so ec keeps the first failure for the
    // message below.
    impl->acceptor.open(endpoint.protocol(), ec);
    // Not SO_REUSEPORT: a second listener must be refused, not handed half the connections.
    if (!ec)
        impl->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        impl->acceptor.bind(endpoint, ec);
    if (!ec)
        impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        if (error)
            *error = !port || *port == 0 ? "cannot listen on any port of 127.0.0.1: " + ec.message()
                     : ec == asio::error::address_in_use
                         ? "127.0.0.1 port " + std::to_string(*port) + " is in use"
                         : "cannot listen on 127.0.0.1 port " + std::to_string(*port) + ": " +
                               ec.message();
        return nullptr;
    }
    // With port 0 the system picked one, so the real number is read back; allowed_host needs it
    // before any request arrives.
    impl->port = impl->acceptor.local_endpoint().port();
    // Must come before the thread starts: run() returns at once when nothing is pending, and this
    // accept is what keeps it waiting.
    impl->accept();
    Impl& running = *impl;
    impl->thread = std::thread([&running] { running.io.run(); });
    return std::unique_ptr<PageServer>(new PageServer(std::move(impl)));
}

PageServer::PageServer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

PageServer::~PageServer() {
    stop();
}

void PageServer::stop() {
    // After the first stop the thread is joined, so the destructor's call does nothing. The
    // server's own thread must not call this, as it would wait for itself.
    if (!m_impl->thread.joinable())
        return;
    asio::post(m_impl->io, [impl = m_impl.get()] {
        impl->close_all();
        impl->io.stop();
    });
    m_impl->thread.join();
}

uint16_t PageServer::port() const {
    return m_impl->port;
}

// The work is queued and not run inside this call, even on the server's thread; work posted after
// stop() does not run.
void PageServer::post(std::function<void()> work) {
    asio::post(m_impl->io, std::move(work));
}

void PageServer::send_text(PageId page, std::string message, std::function<void()> on_sent) {
    // For a page that is not open, on_sent runs before this call returns, so callers must be ready
    // for that.
    auto found = m_impl->pages.find(page);
    if (found == m_impl->pages.end()) {
        if (on_sent)
            on_sent();
        return;
    }
    auto socket = found->second; // the send may end the page and its entry
    socket->send_text(std::move(message), std::move(on_sent));
}

void PageServer::frames_changed() {
    // Each page's pump calls out to the handler, so the loop walks a copy that stays valid if the
    // map changes meanwhile.
    std::vector<std::shared_ptr<PageSocket>> open;
    for (auto& [id, page] : m_impl->pages)
        open.push_back(page);
    for (auto& page : open)
        page->frames_changed();
}

std::vector<PageServer::PageId> PageServer::pages() const {
    std::vector<PageId> ids;
    for (auto& [id, page] : m_impl->pages)
        ids.push_back(id);
    return ids;
}

} // namespace display
