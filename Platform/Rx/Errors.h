#pragma once
// How errors travel in streams: as exception pointers carrying a message. An error that reaches a
// subscriber without an error handler goes to one process-wide handler (by default: standard error).

#include <exception>
#include <functional>
#include <string>

namespace Whitmoor::Platform::Rx {

// An error whose message is `message` (a std::runtime_error).
std::exception_ptr MakeError(const std::string& message);

// The message of the error, or "unknown error" for an error that carries none.
std::string ErrorMessage(const std::exception_ptr& error);

// Replaces the handler of errors nobody handles; returns the previous one. An empty function
// restores the default.
std::function<void(std::exception_ptr)> SetUnhandledErrorHandler(
    std::function<void(std::exception_ptr)> handler);

void ReportUnhandledError(const std::exception_ptr& error);

}  // namespace Whitmoor::Platform::Rx
