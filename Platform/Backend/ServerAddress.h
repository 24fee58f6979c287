#pragma once
// A parsed server address: scheme, host, port and base path, and the HTTP target and WebSocket
// address built from it. Plain data; any thread.

#include <cstdint>
#include <string>

namespace Whitmoor::Platform::Backend {

class ServerAddress {
public:
    // Parses "http(s)://HOST[:PORT][/BASE]" (IPv6 hosts in brackets). Throws std::invalid_argument
    // with the reason for anything else (another scheme, user info, a query, a bad port).
    static ServerAddress Parse(const std::string& url);

    bool Tls() const { return _tls; }
    const std::string& Host() const { return _host; }
    std::uint16_t Port() const { return _port; }
    // The base path without a trailing slash ("" or "/api").
    const std::string& BasePath() const { return _basePath; }

    // BASE + path; path starts with "/".
    std::string Target(const std::string& path) const { return _basePath + path; }
    // The Host header: the host, and the port unless it is the scheme's default.
    std::string HostHeader() const;
    // "http(s)://HOST[:PORT]BASE", normalised.
    std::string Url() const;
    // An identity for pooling connections: scheme, host and port.
    std::string OriginKey() const;
    bool IsLoopback() const;

    friend bool operator==(const ServerAddress&, const ServerAddress&) = default;

private:
    bool _tls = false;
    std::string _host;
    std::uint16_t _port = 0;
    std::string _basePath;
};

}  // namespace Whitmoor::Platform::Backend
