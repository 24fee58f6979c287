/*
 * Sends raw bytes over a loopback TCP socket and cuts what comes back into HTTP answers. Read and
 * ClosedWithin both pull bytes through Fill, which appends them to _buffer; Read takes one answer
 * off its front and leaves the rest, so answers to pipelined requests come out in the order they
 * arrived. Each of the two turns its deadline into one fixed end time, so a peer that sends a byte
 * now and then cannot stretch the wait. Request only builds text, which a test may alter before it
 * goes to Send.
 */
#include "Tests/Server/Hostile/RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

namespace Whitmoor::Tests {

nlohmann::ordered_json RawResponse::Json() const {
    // With exceptions off, parse marks a malformed body as discarded; it is handed on as null, for
    // which ErrorStatus answers an empty string.
    auto parsed = nlohmann::ordered_json::parse(Body, nullptr, false);
    return parsed.is_discarded() ? nlohmann::ordered_json() : parsed;
}

std::string RawResponse::ErrorStatus() const {
    auto body = Json();
    return body.is_object() && body.contains("error") ? body["error"].value("status", "") : "";
}

RawConnection::RawConnection(std::uint16_t port) {
    _fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (_fd < 0) {
        throw std::runtime_error("socket failed");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The destructor does not run for an object whose constructor threw, so a failed connect must
    // close the socket itself.
    if (::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(_fd);
        _fd = -1;
        throw std::runtime_error("connect failed");
    }
    int one = 1;
    ::setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

RawConnection::~RawConnection() {
    if (_fd >= 0) {
        ::close(_fd);
    }
}

bool RawConnection::Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // The kernel may take only part of the bytes, hence the loop. Without MSG_NOSIGNAL a send
        // to a closed peer would raise SIGPIPE and end the whole test process.
        ssize_t n = ::send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool RawConnection::Fill(std::chrono::steady_clock::time_point until, bool* closed) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    // poll takes a negative timeout as no limit at all, so a deadline that has passed must end
    // here.
    if (left.count() <= 0) {
        return false;
    }
    pollfd fd{_fd, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
        return false;
    }
    char chunk[16384];
    ssize_t n = ::recv(_fd, chunk, sizeof chunk, 0);
    if (n <= 0) {
        if (closed != nullptr) {
            *closed = true;
        }
        return false;
    }
    _buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
}

std::optional<RawResponse> RawConnection::Read(bool head, std::chrono::milliseconds deadline) {
    auto until = std::chrono::steady_clock::now() + deadline;
    std::size_t end;
    while ((end = _buffer.find("\r\n\r\n")) == std::string::npos) {
        if (!Fill(until)) {
            return std::nullopt;
        }
    }
    RawResponse response;
    std::string header = _buffer.substr(0, end);
    std::size_t lineEnd = header.find("\r\n");
    std::string statusLine = header.substr(0, lineEnd);
    // The shortest status line let through has 12 characters, such as "HTTP/1.1 200", where the
    // code is the three characters from index 9.
    if (statusLine.rfind("HTTP/1.", 0) != 0 || statusLine.size() < 12) {
        throw std::runtime_error("not an HTTP answer: " + statusLine);
    }
    response.Status = std::stoi(statusLine.substr(9, 3));
    std::size_t at = lineEnd == std::string::npos ? header.size() : lineEnd + 2;
    while (at < header.size()) {
        std::size_t next = header.find("\r\n", at);
        std::string line = header.substr(at, next == std::string::npos ? std::string::npos : next - at);
        auto colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            for (auto& c : name) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            std::size_t valueStart = line.find_first_not_of(' ', colon + 1);
            response.Headers[name] = valueStart == std::string::npos ? "" : line.substr(valueStart);
        }
        at = next == std::string::npos ? header.size() : next + 2;
    }
    _buffer.erase(0, end + 4);
    std::size_t length = 0;
    // The body's length comes from Content-Length alone. For HEAD it stays 0, or the loop below
    // would wait for bytes that are not sent.
    if (auto it = response.Headers.find("content-length"); it != response.Headers.end() && !head) {
        length = std::stoul(it->second);
    }
    while (_buffer.size() < length) {
        if (!Fill(until)) {
            return std::nullopt;
        }
    }
    response.Body = _buffer.substr(0, length);
    _buffer.erase(0, length);
    return response;
}

bool RawConnection::ClosedWithin(std::chrono::milliseconds deadline) {
    auto until = std::chrono::steady_clock::now() + deadline;
    bool closed = false;
    while (!closed && std::chrono::steady_clock::now() < until) {
        // Bytes that still arrive are kept in _buffer and the wait goes on, so Unread can show
        // what came before the close.
        Fill(until, &closed);
    }
    return closed;
}

std::string RawConnection::Request(const std::string& method, const std::string& target,
                                   const std::string& body, const std::string& token) {
    std::string text = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.empty()) {
        text += "Authorization: Bearer " + token + "\r\n";
    }
    if (!body.empty() || method == "POST" || method == "PUT" || method == "PATCH") {
        text += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    }
    text += "\r\n" + body;
    return text;
}

}  // namespace Whitmoor::Tests
