/*
 * Wraps backend failures in exception_ptr so they can travel through results without being thrown.
 * Three factories fix the kind and status of each failure, and Find gets the typed error back out
 * for callers that need to tell them apart.
 */
#include "Platform/Backend/BackendError.h"

#include <utility>

namespace Whitmoor::Platform::Backend {

BackendError::BackendError(Kind kind, std::string status, const std::string& message, int httpStatus)
    : std::runtime_error(message), _kind(kind), _status(std::move(status)), _httpStatus(httpStatus) {}

std::exception_ptr BackendError::Service(const std::string& status, const std::string& message,
                                         int httpStatus) {
    return std::make_exception_ptr(BackendError(Kind::Service, status, message, httpStatus));
}

// Leaves the HTTP status at its default of 0, even when the server did answer but with something
// unusable.
std::exception_ptr BackendError::Transport(const std::string& message) {
    return std::make_exception_ptr(BackendError(Kind::Transport, "UNAVAILABLE", message));
}

std::exception_ptr BackendError::Cancelled() {
    return std::make_exception_ptr(BackendError(Kind::Cancelled, "CANCELLED", "The operation was cancelled"));
}

const BackendError* BackendError::Find(const std::exception_ptr& error) {
    // Rethrowing a null exception_ptr is undefined behaviour, so it is ruled out first.
    if (!error) {
        return nullptr;
    }
    // An exception_ptr cannot be inspected directly; rethrowing and catching by type is the
    // standard way to look inside.
    try {
        std::rethrow_exception(error);
    } catch (const BackendError& e) {
        // The exception object lives as long as the exception_ptr that holds it.
        return &e;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace Whitmoor::Platform::Backend
