// A client of the browser front-end's server for the tests, over real loopback sockets: plain
// HTTP requests, and a page's socket with what it is sent. Every read gives up after a
// while, so that a server that never answers fails the test instead of hanging it.
#pragma once

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace display_test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct Answer {
    int status = 0; // 0: no answer
    std::string content_type;
    std::string body;
};

// One request on a connection of its own; headers are (name, value) pairs, "Host" among them
// to send another than 127.0.0.1:PORT.
inline Answer get(uint16_t port, const std::string& target,
                  const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    asio::io_context io;
    tcp::socket socket(io);
    beast::error_code ec;
    socket.connect({asio::ip::make_address("127.0.0.1"), port}, ec);
    if (ec)
        return {};
    http::request<http::empty_body> request{http::verb::get, target, 11};
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    for (const auto& [name, value] : headers)
        request.set(name, value);
    http::write(socket, request, ec);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response, ec);
    if (ec)
        return {};
    return {static_cast<int>(response.result_int()),
            std::string(response[http::field::content_type]), response.body()};
}

// What a page's socket is sent: a text message (news) or a frame.
struct Message {
    bool text = false;
    std::string data;
};

class PageClient {
  public:
    // Opens /ws with the token (and Origin, when given); ok() says whether it was let in.
    PageClient(uint16_t port, const std::string& token, const std::string& origin = {})
        : m_socket(m_io) {
        beast::error_code ec;
        m_socket.next_layer().connect({asio::ip::make_address("127.0.0.1"), port}, ec);
        if (ec)
            return;
        if (!origin.empty())
            m_socket.set_option(
                websocket::stream_base::decorator([origin](websocket::request_type& request) {
                    request.set(http::field::origin, origin);
                }));
        m_socket.handshake("127.0.0.1:" + std::to_string(port), "/ws?token=" + token, ec);
        m_ok = !ec;
    }
    ~PageClient() {
        beast::error_code ec;
        m_socket.next_layer().close(ec);
    }

    bool ok() const { return m_ok; }

    void send(const std::string& text) {
        beast::error_code ec;
        m_socket.text(true);
        m_socket.write(asio::buffer(text), ec);
    }

    // The next message; nothing when the socket closed or nothing came within limit.
    std::optional<Message> next(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        beast::flat_buffer buffer;
        std::optional<beast::error_code> result;
        m_socket.async_read(buffer, [&](beast::error_code ec, size_t) { result = ec; });
        m_io.restart();
        m_io.run_for(limit);
        if (!result) {
            beast::error_code ignored;
            m_socket.next_layer().close(ignored);
            m_io.restart();
            m_io.run(); // the read ends, cancelled
            return std::nullopt;
        }
        if (*result)
            return std::nullopt;
        return Message{m_socket.got_text(), beast::buffers_to_string(buffer.data())};
    }
    // The next text message that holds part, skipping frames and other news.
    std::optional<std::string> next_news_with(const std::string& part) {
        while (auto message = next())
            if (message->text && message->data.find(part) != std::string::npos)
                return message->data;
        return std::nullopt;
    }
    // The next frame message, skipping news.
    std::optional<std::string> next_frame() {
        while (auto message = next())
            if (!message->text)
                return message->data;
        return std::nullopt;
    }

  private:
    asio::io_context m_io;
    websocket::stream<tcp::socket> m_socket;
    bool m_ok = false;
};

} // namespace display_test
