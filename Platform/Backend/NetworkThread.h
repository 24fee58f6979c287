#pragma once
// The client's one network thread: an Asio event loop that runs every socket of one client
// (HTTP requests and the listen WebSocket) and their completions. Shared by the transports so
// that work posted after shutdown finds a live (stopped) loop. Only the transports' .cpp files
// include this header; everyone else goes through BackendClient.

#include <functional>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

namespace Whitmoor::Platform::Backend {

class NetworkThread {
public:
    NetworkThread();
    // Stops the loop (see Stop).
    ~NetworkThread();
    NetworkThread(const NetworkThread&) = delete;
    NetworkThread& operator=(const NetworkThread&) = delete;

    boost::asio::io_context& Context() { return _io; }
    // Runs the action on the network thread, never inside this call. Dropped after Stop.
    void Post(std::function<void()> action);
    bool IsCurrentThread() const { return std::this_thread::get_id() == _thread.get_id(); }
    // Ends the loop and joins the thread; work not yet run is dropped. Idempotent; never call it
    // from the network thread itself.
    void Stop();

private:
    boost::asio::io_context _io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> _guard;
    std::thread _thread;
};

}  // namespace Whitmoor::Platform::Backend
