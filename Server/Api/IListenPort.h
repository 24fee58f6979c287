#pragma once
// What a listen connection needs from its socket: a bounded send queue, a way back onto the
// connection's own strand, and worker threads for store calls. Implemented by the WebSocket
// session.
#include <cstddef>
#include <functional>
#include <string>

namespace Whitmoor::Server::Api {

class IListenPort {
public:
    virtual ~IListenPort() = default;
    // On the strand. Queues a text frame; false when the queue is full, in which case the port
    // has dropped the connection.
    virtual bool Send(std::string text) = 0;
    // Bytes queued and not yet written.
    virtual std::size_t QueuedBytes() const = 0;
    // The most this connection may hold in memory before it is dropped.
    virtual std::size_t BufferLimit() const = 0;
    // On the strand: closes the connection at once (a slow reader, a protocol limit).
    virtual void Drop(const std::string& reason) = 0;
    // Any thread: runs fn on the connection's strand.
    virtual void Dispatch(std::function<void()> fn) = 0;
    // Any thread: runs work on a worker thread (it may block on the store).
    virtual void RunBlocking(std::function<void()> work) = 0;
};

}  // namespace Whitmoor::Server::Api
