#pragma once
// What a subscriber wants to hear: each value, the error that ends the stream, or its completion.
// Any of the three may be left empty.

#include <exception>
#include <functional>

namespace Whitmoor::Platform::Rx {

template <class T>
struct Observer {
    std::function<void(const T&)> OnNext;
    std::function<void(std::exception_ptr)> OnError;
    std::function<void()> OnCompleted;
};

}  // namespace Whitmoor::Platform::Rx
