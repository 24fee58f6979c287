#pragma once
// The outcome of one asynchronous backend operation: a value or the error that ended it.

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Whitmoor::Platform::Backend {

template <class T>
class BackendResult {
public:
    static BackendResult Success(T value) {
        BackendResult result;
        result._value.emplace(std::move(value));
        return result;
    }
    static BackendResult Failure(std::exception_ptr error) {
        BackendResult result;
        result._error =
            error ? std::move(error) : std::make_exception_ptr(std::runtime_error("unknown error"));
        return result;
    }

    bool Ok() const { return _value.has_value(); }
    const T& Value() const { return *_value; }
    T& Value() { return *_value; }
    const std::exception_ptr& Error() const { return _error; }

private:
    BackendResult() = default;
    std::optional<T> _value;
    std::exception_ptr _error;
};

// Completions run on the client's network thread; callers hop to their own thread.
template <class T>
using Completion = std::function<void(BackendResult<T>)>;

}  // namespace Whitmoor::Platform::Backend
