#pragma once
// The TLS settings of the client's connections: peer verification against the system's trust
// store and, when the settings name one, an extra CA bundle (a self-signed local server). Only
// the transports' .cpp files include this header.

#include <filesystem>

#include <boost/asio/ssl/context.hpp>

namespace Whitmoor::Platform::Backend {

// A context that verifies peers. A CA file that cannot be read is logged; connections to servers
// it would have vouched for then fail verification instead of going unverified.
void ConfigureClientTls(boost::asio::ssl::context& context, const std::filesystem::path& caFile);

}  // namespace Whitmoor::Platform::Backend
