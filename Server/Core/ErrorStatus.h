#pragma once
// The error statuses every endpoint answers with, and their HTTP codes.
#include <string_view>

#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Core {

enum class ErrorStatus {
    InvalidArgument,
    Unauthenticated,
    PermissionDenied,
    NotFound,
    AlreadyExists,
    FailedPrecondition,
    PayloadTooLarge,
    ResourceExhausted,
    Internal,
    Unavailable
};

// "INVALID_ARGUMENT", "NOT_FOUND", ...
std::string_view StatusName(ErrorStatus status);

// 400, 404, ...
int HttpStatusCode(ErrorStatus status);

ErrorStatus StatusFromStoreError(Store::StoreErrorCode code);

}  // namespace Whitmoor::Server::Core
