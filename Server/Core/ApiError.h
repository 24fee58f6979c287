#pragma once
// A failure that reaches the client as {"error":{"status":S,"message":M}}; handlers throw it.
#include <stdexcept>
#include <string>

#include "Server/Core/ErrorStatus.h"

namespace Whitmoor::Server::Core {

class ApiError : public std::runtime_error {
public:
    ApiError(ErrorStatus status, const std::string& message) : std::runtime_error(message), Status(status) {}
    ErrorStatus Status;
};

}  // namespace Whitmoor::Server::Core
