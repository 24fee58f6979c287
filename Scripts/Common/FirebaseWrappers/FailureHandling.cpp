/*
 * Logs a failure and returns the error a sequence should end with. Operation and Function wrap it
 * in a FirebaseException that keeps the original as its cause, while Logged passes the same
 * pointer on.
 */
#include "Scripts/Common/FirebaseWrappers/FailureHandling.h"

#include <spdlog/spdlog.h>

#include "Platform/Backend/BackendError.h"
#include "Platform/Rx/Errors.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseException.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

std::exception_ptr FailureHandling::Operation(const std::exception_ptr& failure) {
    const std::string message = Platform::Rx::ErrorMessage(failure);
    spdlog::error("{}", message);
    return std::make_exception_ptr(FirebaseException(message, failure));
}

std::exception_ptr FailureHandling::Function(const std::exception_ptr& failure) {
    const std::string message = Platform::Rx::ErrorMessage(failure);
    spdlog::error("{}", message);
    // Only a failure that came from the service gets the second log line, since only then is there
    // a status to report.
    const auto* service = Platform::Backend::BackendError::Find(failure);
    if (service != nullptr && service->IsServiceError()) {
        spdlog::error("Function error code: {}, message: {}", service->Status(), message);
    }
    return std::make_exception_ptr(FirebaseException(message, failure));
}

std::exception_ptr FailureHandling::Logged(const std::exception_ptr& failure) {
    spdlog::error("{}", Platform::Rx::ErrorMessage(failure));
    return failure;
}

void FailureHandling::LogError(const std::string& text) {
    // Passed as an argument, not as the format, so braces in the text are printed as they are.
    spdlog::error("{}", text);
}

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
