#include "Platform/Backend/NetworkThread.h"

#include <pthread.h>

#include <exception>

#include <spdlog/spdlog.h>
#include <boost/asio/post.hpp>

namespace Whitmoor::Platform::Backend {

NetworkThread::NetworkThread() : _guard(boost::asio::make_work_guard(_io)) {
    _thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "whitmoor-net");
        for (;;) {
            try {
                _io.run();
                return;
            } catch (const std::exception& e) {
                // A completion handler threw: log it and keep the loop alive for everyone else.
                spdlog::error("Unhandled failure on the network thread: {}", e.what());
            }
        }
    });
}

NetworkThread::~NetworkThread() {
    Stop();
}

void NetworkThread::Post(std::function<void()> action) {
    boost::asio::post(_io, std::move(action));
}

void NetworkThread::Stop() {
    _guard.reset();
    _io.stop();
    if (!_thread.joinable()) {
        return;
    }
    if (IsCurrentThread()) {
        // Only reachable by a misuse (the last owner released inside a completion); leaving the
        // thread running beats terminating the process.
        _thread.detach();
        return;
    }
    _thread.join();
}

}  // namespace Whitmoor::Platform::Backend
