/*
 * Judges from the system's interface list whether a request could leave the device, without
 * sending anything; a true result doesn't show that the server answers.
 */
#include "Platform/Backend/NetworkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace Whitmoor::Platform::Backend {

bool NetworkReachability::IsReachable(const ServerAddress& server) {
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) {
        // Unknown is not "offline": let the request itself find out.
        return true;
    }
    bool reachable = false;
    for (const ifaddrs* entry = interfaces; entry != nullptr && !reachable; entry = entry->ifa_next) {
        // getifaddrs can list an interface that has no address.
        if (entry->ifa_addr == nullptr) {
            continue;
        }
        const int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) {
            continue;
        }
        const unsigned flags = entry->ifa_flags;
        if ((flags & IFF_UP) == 0 || (flags & IFF_RUNNING) == 0) {
            continue;
        }
        const bool loopback = (flags & IFF_LOOPBACK) != 0;
        // With only loopback running, a server on loopback counts as reachable and a remote one
        // doesn't. The first match ends the loop.
        reachable = !loopback || server.IsLoopback();
    }
    freeifaddrs(interfaces);
    return reachable;
}

}  // namespace Whitmoor::Platform::Backend
