#pragma once
// The network front's defaults, in one place: ServerConfig starts from them and so does the
// HttpServerOptions of a server built without a config.
#include <cstddef>
#include <cstdint>

namespace Whitmoor::Server::Core {

struct ServerDefaults {
    static constexpr const char* Bind = "127.0.0.1";
    static constexpr std::uint16_t Port = 8787;
    static constexpr int IoThreads = 4;
    // Workers mostly wait for the store's commits; too few of them queue requests behind those
    // waits under load.
    static constexpr int WorkerThreads = 256;
    // Per listen connection, before a slow reader is dropped.
    static constexpr std::size_t ListenBufferBytes = 8 * 1024 * 1024;
};

}  // namespace Whitmoor::Server::Core
