/*
 * Blocks on asynchronous Beast operations: a call starts one, its handler stores the error and
 * sets a local flag, and RunUntil turns the client's own io_context on the calling thread until
 * the flag is set or the deadline passes. The HTTP client keeps its connection between calls and
 * opens a new one when the last was dropped. The listen client connects and upgrades in its
 * constructor, and after a failed or timed-out read it counts as closed for good. Nothing here
 * locks, so a client is for one thread at a time.
 */
#include <utility>
// <utility> before Asio: Boost 1.74 forgets it.
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "Tests/Server/Api/TestClient.h"

#include <stdexcept>

namespace Whitmoor::Tests {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr auto Deadline = std::chrono::seconds(20);

// Runs the io_context until done is set or the deadline passes.
bool RunUntil(asio::io_context& io, const bool& done, std::chrono::steady_clock::duration deadline) {
    // An io_context that ran out of work stays stopped, and run_one_until would return at once
    // without running the next operation's handlers. The restart clears that state left by the
    // call before.
    io.restart();
    auto until = std::chrono::steady_clock::now() + deadline;
    while (!done && std::chrono::steady_clock::now() < until) {
        // Runs at most one handler, so done is looked at again after each step of a longer read or
        // write.
        io.run_one_until(until);
    }
    return done;
}

tcp::socket Connect(asio::io_context& io, std::uint16_t port, int receiveBufferBytes) {
    tcp::socket socket(io);
    socket.open(tcp::v4());
    // The size is set between open and connect because TCP agrees on window scaling while
    // connecting; set later, a small buffer would not fully limit what the server may send ahead.
    if (receiveBufferBytes > 0) {
        socket.set_option(asio::socket_base::receive_buffer_size(receiveBufferBytes));
    }
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    socket.set_option(tcp::no_delay(true));
    return socket;
}

TestResponse ToResponse(http::response<http::string_body>& response) {
    TestResponse result;
    result.Status = static_cast<int>(response.result_int());
    result.Text = response.body();
    result.ContentType = std::string(response[http::field::content_type]);
    // The false turns parse exceptions off: an empty or non-JSON body gives a discarded value,
    // which becomes null below, while Text still holds the raw bytes.
    result.Body = Json::parse(result.Text, nullptr, false);
    if (result.Body.is_discarded()) {
        result.Body = nullptr;
    }
    return result;
}

}  // namespace

// Members are destroyed in reverse order, so Io comes first to outlive the stream that runs on it.
// Buffer stays with the connection because a read may take in bytes beyond the current response.
struct TestHttpClient::Impl {
    asio::io_context Io;
    std::uint16_t Port;
    std::optional<beast::tcp_stream> Stream;
    beast::flat_buffer Buffer;
};

TestHttpClient::TestHttpClient(std::uint16_t port) : _impl(std::make_unique<Impl>()) {
    _impl->Port = port;
}

// Defined here, where Impl is complete: the unique_ptr in the header cannot delete a type that is
// only declared.
TestHttpClient::~TestHttpClient() = default;

TestResponse TestHttpClient::Send(const std::string& method, const std::string& target,
                                  const std::string& body, const std::string& token,
                                  const std::vector<std::pair<std::string, std::string>>& headers) {
    // The second round happens only after a reused connection failed. That failure dropped the
    // stream, so round two connects anew, has fresh set, and ends in a response or an exception.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto& impl = *_impl;
        bool fresh = false;
        if (!impl.Stream) {
            impl.Stream.emplace(Connect(impl.Io, impl.Port, 0));
            // Bytes left from the old connection would be parsed as the start of the new one's
            // first response.
            impl.Buffer.clear();
            fresh = true;
        }
        http::request<http::string_body> request{http::string_to_verb(method), target, 11};
        request.set(http::field::host, "127.0.0.1");
        if (!token.empty()) {
            request.set(http::field::authorization, "Bearer " + token);
        }
        // set replaces a field of the same name, so the caller's headers win over the Host and
        // Authorization above, but a request with a body still gets the JSON content type below.
        for (const auto& [name, value] : headers) {
            request.set(name, value);
        }
        if (!body.empty() || method == "POST" || method == "PUT" || method == "PATCH") {
            request.set(http::field::content_type, "application/json");
            request.body() = body;
        }
        request.keep_alive(true);
        // Derives Content-Length from the body, so it has to follow the body; a POST without one
        // is sent with length 0.
        request.prepare_payload();
        http::response_parser<http::string_body> parser;
        // Beast's default limit for a response body is 8 MB; beyond this one the read ends with an
        // error.
        parser.body_limit(64 * 1024 * 1024);
        beast::error_code ec;
        bool done = false;
        // The read starts only once the whole request is written. A failed write must set done
        // itself, since no read handler will follow to do it.
        http::async_write(*impl.Stream, request, [&](beast::error_code e, std::size_t) {
            if (e) {
                ec = e;
                done = true;
                return;
            }
            http::async_read(*impl.Stream, impl.Buffer, parser, [&](beast::error_code e2, std::size_t) {
                ec = e2;
                done = true;
            });
        });
        if (!RunUntil(impl.Io, done, Deadline)) {
            impl.Stream.reset();
            throw std::runtime_error("HTTP request timed out: " + method + " " + target);
        }
        if (ec) {
            impl.Stream.reset();
            if (!fresh) {
                continue;  // the server closed a kept-alive connection; try once on a new one
            }
            throw std::runtime_error("HTTP request failed: " + ec.message());
        }
        auto response = parser.release();
        // The server announced that it closes the connection, so the next Send connects anew
        // instead of failing first on this one.
        if (!response.keep_alive()) {
            impl.Stream.reset();
        }
        return ToResponse(response);
    }
    throw std::runtime_error("HTTP request failed twice: " + method + " " + target);
}

TestResponse TestHttpClient::SendJson(const std::string& method, const std::string& target, const Json& body,
                                      const std::string& token) {
    return Send(method, target, body.dump(), token);
}

// Closed is set by Next and never cleared. Io again comes first so that the stream is destroyed
// before it.
struct TestListenClient::Impl {
    asio::io_context Io;
    std::optional<websocket::stream<beast::tcp_stream>> Ws;
    beast::flat_buffer Buffer;
    bool Closed = false;
};

TestListenClient::TestListenClient(std::uint16_t port, const std::string& token, int receiveBufferBytes)
    : _impl(std::make_unique<Impl>()) {
    auto& impl = *_impl;
    impl.Ws.emplace(beast::tcp_stream(Connect(impl.Io, port, receiveBufferBytes)));
    // The decorator runs when the handshake builds its upgrade request, so it must be set before
    // that. It copies the token because the stream keeps the function.
    impl.Ws->set_option(websocket::stream_base::decorator([token](websocket::request_type& request) {
        if (!token.empty()) {
            request.set(http::field::authorization, "Bearer " + token);
        }
    }));
    impl.Ws->read_message_max(64 * 1024 * 1024);
    websocket::response_type response;
    beast::error_code ec;
    bool done = false;
    impl.Ws->async_handshake(response, "127.0.0.1", "/v1/listen", [&](beast::error_code e) {
        ec = e;
        done = true;
    });
    if (!RunUntil(impl.Io, done, Deadline) || ec) {
        throw std::runtime_error("listen handshake refused with HTTP " +
                                 std::to_string(response.result_int()));
    }
    impl.Ws->text(true);
}

TestListenClient::~TestListenClient() = default;

// Tries the upgrade on a connection of its own and reports instead of throwing: when the server
// answers 401, say, the handshake ends with an error, response holds that answer and 401 is
// returned.
int TestListenClient::RefusalStatus(std::uint16_t port, const std::string& token) {
    asio::io_context io;
    websocket::stream<beast::tcp_stream> ws(beast::tcp_stream(Connect(io, port, 0)));
    ws.set_option(websocket::stream_base::decorator([token](websocket::request_type& request) {
        if (!token.empty()) {
            request.set(http::field::authorization, "Bearer " + token);
        }
    }));
    websocket::response_type response;
    beast::error_code ec;
    bool done = false;
    ws.async_handshake(response, "127.0.0.1", "/v1/listen", [&](beast::error_code e) {
        ec = e;
        done = true;
    });
    RunUntil(io, done, Deadline);
    return ec ? static_cast<int>(response.result_int()) : 200;
}

void TestListenClient::Send(const Json& message) {
    SendText(message.dump());
}

// A failed write throws but leaves Closed as it was; only Next sets that flag.
void TestListenClient::SendText(const std::string& text) {
    auto& impl = *_impl;
    beast::error_code ec;
    bool done = false;
    impl.Ws->async_write(asio::buffer(text), [&](beast::error_code e, std::size_t) {
        ec = e;
        done = true;
    });
    if (!RunUntil(impl.Io, done, Deadline) || ec) {
        throw std::runtime_error("listen send failed");
    }
}

void TestListenClient::Listen(std::int64_t id, const std::string& path,
                              std::optional<std::int64_t> sinceVersion) {
    Json message = {{"op", "listen"}, {"id", id}, {"path", path}};
    // Without a version the key is left out rather than sent as null; a version of 0 is sent.
    if (sinceVersion) {
        message["sinceVersion"] = *sinceVersion;
    }
    Send(message);
}

std::optional<Json> TestListenClient::Next(std::chrono::milliseconds deadline) {
    auto& impl = *_impl;
    if (impl.Closed) {
        return std::nullopt;
    }
    beast::error_code ec;
    bool done = false;
    // A read appends to the buffer, so the last message has to go first or the two would be parsed
    // as one.
    impl.Buffer.clear();
    impl.Ws->async_read(impl.Buffer, [&](beast::error_code e, std::size_t) {
        ec = e;
        done = true;
    });
    if (!RunUntil(impl.Io, done, deadline)) {
        // Give up on the stream: a cancelled read leaves it unusable.
        beast::get_lowest_layer(*impl.Ws).cancel();
        // The cancelled read still calls its handler, which writes to ec and done in this frame,
        // so it has to run before the function returns.
        RunUntil(impl.Io, done, Deadline);
        impl.Closed = true;
        return std::nullopt;
    }
    // A normal close by the server also arrives as an error here, and ends the stream the same
    // way.
    if (ec) {
        impl.Closed = true;
        return std::nullopt;
    }
    return Json::parse(beast::buffers_to_string(impl.Buffer.data()));
}

// The deadline is for each message, not for the whole search: with 20 s and an unwanted message
// every 5 s it goes on waiting. Skipped messages are lost to later calls, and a timeout closes the
// client as in Next.
std::optional<Json> TestListenClient::NextOp(const std::string& op, std::chrono::milliseconds deadline) {
    while (auto message = Next(deadline)) {
        if (message->value("op", "") == op) {
            return message;
        }
    }
    return std::nullopt;
}

bool TestListenClient::Closed() const {
    return _impl->Closed;
}

}  // namespace Whitmoor::Tests
