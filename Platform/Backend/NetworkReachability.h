#pragma once
// Whether the device reports any network it could reach a server through: a network interface
// that is up with an address, not counting loopback unless the server itself is on loopback.
// Asks the operating system each time; any thread.

#include "Platform/Backend/ServerAddress.h"

namespace Whitmoor::Platform::Backend {

class NetworkReachability {
public:
    static bool IsReachable(const ServerAddress& server);
};

}  // namespace Whitmoor::Platform::Backend
