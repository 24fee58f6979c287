/*
 * Sets up a TLS context that refuses protocol versions below TLS 1.2 and checks the server's
 * certificate. Errors go into an error code and are not thrown, so a failed load leaves the
 * context with fewer trusted roots but still verifying.
 */
#include "Platform/Backend/TlsClientContext.h"

#include <spdlog/spdlog.h>

namespace Whitmoor::Platform::Backend {

void ConfigureClientTls(boost::asio::ssl::context& context, const std::filesystem::path& caFile) {
    boost::system::error_code ec;
    context.set_options(boost::asio::ssl::context::default_workarounds | boost::asio::ssl::context::no_sslv2 |
                            boost::asio::ssl::context::no_sslv3 | boost::asio::ssl::context::no_tlsv1 |
                            boost::asio::ssl::context::no_tlsv1_1,
                        ec);
    context.set_verify_mode(boost::asio::ssl::verify_peer, ec);
    context.set_default_verify_paths(ec);
    if (ec) {
        spdlog::warn("The system's trusted certificates could not be loaded: {}", ec.message());
    }
    // Adds to the system's certificates; it does not replace them.
    if (!caFile.empty()) {
        context.load_verify_file(caFile.string(), ec);
        if (ec) {
            spdlog::error("The CA file {} could not be loaded: {}", caFile.string(), ec.message());
        }
    }
}

}  // namespace Whitmoor::Platform::Backend
