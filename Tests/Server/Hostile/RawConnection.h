#pragma once
// A plain TCP connection for hostile-client tests: sends any bytes, ill-formed or pipelined, and
// reads HTTP/1.1 answers one by one without trusting them to be well-formed. Every wait has a
// deadline, so a server that stops answering fails the test instead of hanging it.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Whitmoor::Tests {

struct RawResponse {
    int Status = 0;
    std::map<std::string, std::string> Headers;  // names in lower case
    std::string Body;

    nlohmann::ordered_json Json() const;
    std::string ErrorStatus() const;
};

class RawConnection {
public:
    explicit RawConnection(std::uint16_t port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // False when the server has closed or reset the connection.
    bool Send(const std::string& bytes);
    // The next answer; nullopt when the connection closed first or the deadline passed. A HEAD
    // answer has no body whatever its Content-Length says.
    std::optional<RawResponse> Read(bool head = false,
                                    std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Whether the server closed the connection within the deadline (nothing more to read).
    bool ClosedWithin(std::chrono::milliseconds deadline);
    // Bytes received and not yet taken by Read.
    const std::string& Unread() const { return _buffer; }

    // "METHOD TARGET HTTP/1.1" with Host, optional bearer token and Content-Length.
    static std::string Request(const std::string& method, const std::string& target,
                               const std::string& body = "", const std::string& token = "");

private:
    // Reads what has come by until; false when nothing came (closed set when the server closed).
    bool Fill(std::chrono::steady_clock::time_point until, bool* closed = nullptr);
    int _fd = -1;
    std::string _buffer;
};

}  // namespace Whitmoor::Tests
