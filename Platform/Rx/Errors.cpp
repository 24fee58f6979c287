/*
 * Wraps messages as exception pointers, reads them back, and routes unhandled errors to one
 * replaceable handler guarded by a mutex.
 */
#include "Platform/Rx/Errors.h"

#include <iostream>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace Whitmoor::Platform::Rx {

namespace {

// Function-local statics are built on first use, so code running during static initialization can
// already report errors.
std::mutex& HandlerMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(std::exception_ptr)>& Handler() {
    static std::function<void(std::exception_ptr)> handler;
    return handler;
}

}  // namespace

std::exception_ptr MakeError(const std::string& message) {
    return std::make_exception_ptr(std::runtime_error(message));
}

std::string ErrorMessage(const std::exception_ptr& error) {
    if (!error) {
        return "unknown error";
    }
    // An exception pointer can't be inspected directly, so it is rethrown and caught.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

std::function<void(std::exception_ptr)> SetUnhandledErrorHandler(
    std::function<void(std::exception_ptr)> handler) {
    std::lock_guard lock(HandlerMutex());
    return std::exchange(Handler(), std::move(handler));
}

void ReportUnhandledError(const std::exception_ptr& error) {
    std::function<void(std::exception_ptr)> handler;
    {
        std::lock_guard lock(HandlerMutex());
        // Copied so the call runs without the lock; the handler may then replace itself without
        // deadlock.
        handler = Handler();
    }
    if (handler) {
        handler(error);
        return;
    }
    std::cerr << "Unhandled error in a stream: " << ErrorMessage(error) << '\n';
}

}  // namespace Whitmoor::Platform::Rx
