/*
 * Recognises the commit-time marker and walks JSON values recursively to find or replace it, with
 * IsMarker as the single test both walks share.
 */
#include "Server/Store/ServerTimestamp.h"

namespace Whitmoor::Server::Store {

bool ServerTimestamp::IsMarker(const Json& value) {
    if (!value.is_object() || value.size() != 1) {
        return false;
    }
    const auto found = value.find("$serverTimestamp");
    // The type is checked before get, which throws on a non-boolean.
    return found != value.end() && found->is_boolean() && found->get<bool>();
}

bool ServerTimestamp::Contains(const Json& value) {
    if (IsMarker(value)) {
        return true;
    }
    if (value.is_structured()) {
        for (const auto& item : value) {
            if (Contains(item)) {
                return true;
            }
        }
    }
    return false;
}

void ServerTimestamp::Replace(Json& value, const std::string& commitTime) {
    // Tested before descending, since a marker is itself an object and would otherwise be walked
    // into and left unchanged.
    if (IsMarker(value)) {
        value = commitTime;
    } else if (value.is_structured()) {
        for (auto& item : value) {
            Replace(item, commitTime);
        }
    }
}

}  // namespace Whitmoor::Server::Store
