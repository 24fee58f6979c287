/*
 * Finds the service's status name in the stored cause, or gives an empty text when the cause holds
 * no service error.
 */
#include "Scripts/Common/FirebaseWrappers/FirebaseException.h"

#include "Platform/Backend/BackendError.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

std::string FirebaseException::Status() const {
    const auto* failure = Platform::Backend::BackendError::Find(_cause);
    return failure != nullptr && failure->IsServiceError() ? failure->Status() : std::string();
}

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
