/*
 * Builds the shared message bus on the first call.
 */
#include "Platform/Rx/MessageBroker.h"

namespace Whitmoor::Platform::Rx {

MessageBroker& MessageBroker::Default() {
    static MessageBroker broker;
    return broker;
}

}  // namespace Whitmoor::Platform::Rx
