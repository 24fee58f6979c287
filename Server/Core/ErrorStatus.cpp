/*
 * Translates error codes through three switches: store error to status, status to the name clients
 * read, and status to HTTP code. A store's FailedPrecondition, for example, ends up as
 * "FAILED_PRECONDITION" with 412. No switch has a default, so a compiler that warns about
 * unhandled enumerators can point out a new one; each needs its case here.
 */
#include "Server/Core/ErrorStatus.h"

namespace Whitmoor::Server::Core {

// The views refer to string literals, so callers may keep them for as long as they like.
std::string_view StatusName(ErrorStatus status) {
    switch (status) {
        case ErrorStatus::InvalidArgument:
            return "INVALID_ARGUMENT";
        case ErrorStatus::Unauthenticated:
            return "UNAUTHENTICATED";
        case ErrorStatus::PermissionDenied:
            return "PERMISSION_DENIED";
        case ErrorStatus::NotFound:
            return "NOT_FOUND";
        case ErrorStatus::AlreadyExists:
            return "ALREADY_EXISTS";
        case ErrorStatus::FailedPrecondition:
            return "FAILED_PRECONDITION";
        case ErrorStatus::PayloadTooLarge:
            return "PAYLOAD_TOO_LARGE";
        case ErrorStatus::ResourceExhausted:
            return "RESOURCE_EXHAUSTED";
        case ErrorStatus::Internal:
            return "INTERNAL";
        case ErrorStatus::Unavailable:
            return "UNAVAILABLE";
    }
    // Reached only by a value that matches no case; it is reported as an internal error, in step
    // with the 500 that HttpStatusCode returns.
    return "INTERNAL";
}

int HttpStatusCode(ErrorStatus status) {
    switch (status) {
        case ErrorStatus::InvalidArgument:
            return 400;
        case ErrorStatus::Unauthenticated:
            return 401;
        case ErrorStatus::PermissionDenied:
            return 403;
        case ErrorStatus::NotFound:
            return 404;
        case ErrorStatus::AlreadyExists:
            return 409;
        case ErrorStatus::FailedPrecondition:
            return 412;
        case ErrorStatus::PayloadTooLarge:
            return 413;
        case ErrorStatus::ResourceExhausted:
            return 429;
        case ErrorStatus::Internal:
            return 500;
        case ErrorStatus::Unavailable:
            return 503;
    }
    return 500;
}

// Unauthenticated, PermissionDenied and ResourceExhausted are never produced here, as no store
// code maps to them.
ErrorStatus StatusFromStoreError(Store::StoreErrorCode code) {
    using Store::StoreErrorCode;
    switch (code) {
        case StoreErrorCode::NotFound:
            return ErrorStatus::NotFound;
        case StoreErrorCode::AlreadyExists:
            return ErrorStatus::AlreadyExists;
        case StoreErrorCode::FailedPrecondition:
            return ErrorStatus::FailedPrecondition;
        case StoreErrorCode::InvalidArgument:
            return ErrorStatus::InvalidArgument;
        case StoreErrorCode::Unavailable:
            return ErrorStatus::Unavailable;
        case StoreErrorCode::Internal:
            return ErrorStatus::Internal;
        // The one code whose name changes on the way; HttpStatusCode then makes it 413.
        case StoreErrorCode::TooLarge:
            return ErrorStatus::PayloadTooLarge;
    }
    return ErrorStatus::Internal;
}

}  // namespace Whitmoor::Server::Core
