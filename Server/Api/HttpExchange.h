#pragma once
// A request and its response as the API logic sees them, free of the network library, so the
// endpoints can be exercised without sockets.
#include <string>
#include <utility>
#include <vector>

namespace Whitmoor::Server::Api {

struct HttpRequest {
    std::string Method;         // "GET", "POST", ...
    std::string Target;         // "/v1/documents/news/a?x=1"
    std::string Authorization;  // the Authorization header, or empty
    std::string AdminKey;       // the X-Whitmoor-Admin-Key header, or empty
    std::string Body;
    std::string ClientAddress;  // the peer's IP address, or empty when unknown
    bool Loopback = false;      // the peer is on this host
};

struct HttpResponse {
    int Status = 200;
    std::string ContentType = "application/json";
    std::string Body;
    std::vector<std::pair<std::string, std::string>> Headers;
};

}  // namespace Whitmoor::Server::Api
