#pragma once
// The failure of one backend operation. A service error is the server's own answer (a status
// name such as "NOT_FOUND" and its message); a transport error means the server could not be
// reached or answered nonsense; a cancelled operation was cut short by shutting the client down.

#include <exception>
#include <stdexcept>
#include <string>

namespace Whitmoor::Platform::Backend {

class BackendError : public std::runtime_error {
public:
    enum class Kind { Service, Transport, Cancelled };

    BackendError(Kind kind, std::string status, const std::string& message, int httpStatus = 0);

    static std::exception_ptr Service(const std::string& status, const std::string& message, int httpStatus);
    static std::exception_ptr Transport(const std::string& message);
    static std::exception_ptr Cancelled();

    Kind ErrorKind() const { return _kind; }
    bool IsServiceError() const { return _kind == Kind::Service; }
    bool IsCancelled() const { return _kind == Kind::Cancelled; }
    // The service's status name; "UNAVAILABLE" for transport failures, "CANCELLED" when cancelled.
    const std::string& Status() const { return _status; }
    // The HTTP status of a service error; 0 otherwise.
    int HttpStatus() const { return _httpStatus; }

    // The BackendError inside `error`, or null when it holds another exception.
    static const BackendError* Find(const std::exception_ptr& error);

private:
    Kind _kind;
    std::string _status;
    int _httpStatus;
};

}  // namespace Whitmoor::Platform::Backend
