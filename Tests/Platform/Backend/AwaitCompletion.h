#pragma once
// Runs one asynchronous backend operation and waits (with a timeout, never a sleep) for its
// completion; reports the result and the thread the completion ran on.

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>

#include "Platform/Backend/BackendError.h"
#include "Platform/Backend/BackendResult.h"
#include "Platform/Rx/Errors.h"

namespace Whitmoor::Tests {

template <class T>
struct Completed {
    Platform::Backend::BackendResult<T> Result;
    std::thread::id Thread;

    const T& Value() const {
        if (!Result.Ok()) {
            throw std::runtime_error("expected a value, got: " + Platform::Rx::ErrorMessage(Result.Error()));
        }
        return Result.Value();
    }
    // The backend failure; throws when the operation succeeded or failed otherwise.
    const Platform::Backend::BackendError& Failure() const {
        const auto* failure = Platform::Backend::BackendError::Find(Result.Error());
        if (failure == nullptr) {
            throw std::runtime_error("expected a backend error");
        }
        return *failure;
    }
};

template <class T, class Start>
Completed<T> Await(Start start, std::chrono::seconds timeout = std::chrono::seconds(15)) {
    auto promise = std::make_shared<std::promise<Completed<T>>>();
    auto future = promise->get_future();
    start([promise](Platform::Backend::BackendResult<T> result) {
        promise->set_value(Completed<T>{std::move(result), std::this_thread::get_id()});
    });
    if (future.wait_for(timeout) != std::future_status::ready) {
        throw std::runtime_error("the operation did not complete in time");
    }
    return future.get();
}

}  // namespace Whitmoor::Tests
