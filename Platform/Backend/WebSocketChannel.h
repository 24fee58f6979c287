#pragma once
// One client WebSocket (ws, or wss for https addresses) on the network thread: connects with the
// given Authorization header, hands each text message to its owner, queues sends, and reports
// its end exactly once. Every member runs on the network thread.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Backend/BackendSettings.h"
#include "Platform/Backend/ServerAddress.h"

namespace Whitmoor::Platform::Backend {

class NetworkThread;

struct ChannelClosed {
    bool WasOpen = false;       // the handshake had succeeded
    bool Unauthorized = false;  // the server refused the token (HTTP 401)
    std::string Reason;
};

class WebSocketChannel {
public:
    struct Events {
        std::function<void()> Opened;
        std::function<void(const std::string&)> Text;
        std::function<void(const ChannelClosed&)> Closed;
    };

    virtual ~WebSocketChannel() = default;

    // Starts connecting at once; `target` is the path on the server ("/v1/listen").
    static std::shared_ptr<WebSocketChannel> Open(std::shared_ptr<NetworkThread> network,
                                                  const BackendSettings& settings,
                                                  const ServerAddress& server, const std::string& target,
                                                  const std::string& authorization, Events events);

    // Queued until the channel is open; dropped once it has closed.
    virtual void Send(std::string text) = 0;
    // A polite close (a close frame); Closed follows.
    virtual void Close() = 0;
    // Cuts the connection as a network failure would; Closed follows.
    virtual void Abort() = 0;
};

}  // namespace Whitmoor::Platform::Backend
