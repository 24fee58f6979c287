#pragma once
// How the wrappers log failures and shape the errors their sequences end with. Every failure is
// logged as an error with its message; crash records are the callers' business.

#include <exception>
#include <string>

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

class FailureHandling {
public:
    // A document operation or remote-parameter step: logs the failure's message; the error
    // carries that message, caused by the failure.
    static std::exception_ptr Operation(const std::exception_ptr& failure);
    // A callable function: logs the message, and the service's code and message when the
    // service answered; the error carries the service's message, else the failure's.
    static std::exception_ptr Function(const std::exception_ptr& failure);
    // A failure that is already the error to report (a record that does not convert): logged.
    static std::exception_ptr Logged(const std::exception_ptr& failure);
    // Logs a plain error text.
    static void LogError(const std::string& text);
};

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
