#pragma once
// The marker {"$serverTimestamp": true} by which written data asks for the commit time.
#include <string>

#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Store {

struct ServerTimestamp {
    // Exactly a map with the one key "$serverTimestamp" set to true.
    static bool IsMarker(const Json& value);

    // Whether value holds a marker at any depth.
    static bool Contains(const Json& value);

    // Replaces every marker in value, at any depth and inside lists, by the commit time text.
    static void Replace(Json& value, const std::string& commitTime);
};

}  // namespace Whitmoor::Server::Store
