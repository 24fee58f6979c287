/*
 * Splits a server address into its parts, checks each one, and builds the header, address and pool
 * key back from them. Parse works from left to right: scheme, then the base path after the first
 * slash, then host and port. It throws at the first part that does not fit, so a caller never gets
 * a half-filled address. The other methods rely on what Parse has settled: a port that is filled
 * in and a colon that occurs only in IPv6 hosts.
 */
#include "Platform/Backend/ServerAddress.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace Whitmoor::Platform::Backend {

namespace {

std::string Lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for the negative values a plain
    // char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool IsHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_';
}

}  // namespace

ServerAddress ServerAddress::Parse(const std::string& url) {
    ServerAddress address;
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) {
        throw std::invalid_argument("\"" + url + "\" is not an http:// or https:// address");
    }
    const std::string scheme = Lower(url.substr(0, schemeEnd));
    if (scheme == "https") {
        address._tls = true;
    } else if (scheme != "http") {
        throw std::invalid_argument("\"" + url + "\" is not an http:// or https:// address");
    }
    std::string rest = url.substr(schemeEnd + 3);
    if (rest.find_first_of("?#") != std::string::npos) {
        throw std::invalid_argument("a server address has no query or fragment");
    }
    const auto slash = rest.find('/');
    // Without a slash the length is npos, and substr takes the whole rest.
    std::string authority = rest.substr(0, slash);
    address._basePath = slash == std::string::npos ? "" : rest.substr(slash);
    // "/api//" becomes "/api" and "/" becomes empty, so Target does not double the slash when it
    // appends a path.
    while (!address._basePath.empty() && address._basePath.back() == '/') {
        address._basePath.pop_back();
    }
    if (authority.find('@') != std::string::npos) {
        throw std::invalid_argument("a server address carries no user name or password");
    }
    std::string portText;
    // Brackets keep the colons of an IPv6 host apart from the one before the port: "[::1]:8080"
    // gives "::1" and "8080".
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) {
            throw std::invalid_argument("an IPv6 host must end with ]");
        }
        address._host = authority.substr(1, close - 1);
        std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                throw std::invalid_argument("unexpected text after the host");
            }
            portText = after.substr(1);
        }
        if (address._host.empty() ||
            address._host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos) {
            throw std::invalid_argument("\"" + address._host + "\" is not an IPv6 address");
        }
    } else {
        // Splits at the last colon. In "a:b:80" the host is left as "a:b", which IsHostChar then
        // refuses.
        const auto colon = authority.rfind(':');
        address._host = Lower(authority.substr(0, colon));
        if (colon != std::string::npos) {
            portText = authority.substr(colon + 1);
        }
        if (address._host.empty() || !std::all_of(address._host.begin(), address._host.end(), IsHostChar)) {
            throw std::invalid_argument("\"" + authority + "\" is not a host name");
        }
    }
    // "host:" with nothing after the colon also ends up here and gets the scheme's port.
    if (portText.empty()) {
        address._port = address._tls ? 443 : 80;
    } else {
        // Five digits at most, so stoi sees no more than 99999 and cannot overflow; the range
        // check below refuses 65536 and up.
        if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos) {
            throw std::invalid_argument("\"" + portText + "\" is not a port");
        }
        const int port = std::stoi(portText);
        if (port < 1 || port > 65535) {
            throw std::invalid_argument("a port is 1 to 65535");
        }
        address._port = static_cast<std::uint16_t>(port);
    }
    return address;
}

std::string ServerAddress::HostHeader() const {
    std::string host = _host.find(':') != std::string::npos ? "[" + _host + "]" : _host;
    const bool defaultPort = _port == (_tls ? 443 : 80);
    return defaultPort ? host : host + ":" + std::to_string(_port);
}

std::string ServerAddress::Url() const {
    return std::string(_tls ? "https://" : "http://") + HostHeader() + _basePath;
}

std::string ServerAddress::OriginKey() const {
    return std::string(_tls ? "https://" : "http://") + _host + ":" + std::to_string(_port);
}

bool ServerAddress::IsLoopback() const {
    return _host == "localhost" || _host == "::1" || _host.rfind("127.", 0) == 0;
}

}  // namespace Whitmoor::Platform::Backend
