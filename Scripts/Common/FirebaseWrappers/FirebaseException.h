#pragma once
// The error a wrapper's sequence ends with: the message callers show or log, and the underlying
// failure as its cause (a Platform::Backend::BackendError for backend failures).

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

class FirebaseException : public std::runtime_error {
public:
    FirebaseException(const std::string& message, std::exception_ptr cause)
        : std::runtime_error(message), _cause(std::move(cause)) {}

    const std::exception_ptr& Cause() const { return _cause; }
    // The service's status name ("NOT_FOUND") when the cause is a service error; empty otherwise.
    std::string Status() const;

private:
    std::exception_ptr _cause;
};

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
