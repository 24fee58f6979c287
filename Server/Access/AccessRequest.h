#pragma once
// What a rule sees of a client's read, write or query: the caller (always a signed-in user; the
// id comes from the token), the path, the document as stored now and, for writes, the data the
// document would hold afterwards.
#include <string>

#include "Server/Core/ResourcePath.h"
#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Access {

using Json = Store::Json;

struct ReadRequest {
    const std::string& CallerId;
    const Core::ResourcePath& Path;
    const Store::StoredDocument& Current;  // Exists false when missing
};

struct WriteRequest {
    const std::string& CallerId;
    const Core::ResourcePath& Path;
    Store::WriteOp::Kind Kind;             // Set, Create, Update or Delete
    const Store::StoredDocument& Current;  // Exists false when missing
    const Json& Updates;                   // the field-path updates of an Update; null otherwise
    const Json& NewData;                   // the document after the write; null for a Delete
};

struct QueryRequest {
    const std::string& CallerId;
    const Core::ResourcePath& Collection;
    const Store::Query& Query;
};

}  // namespace Whitmoor::Server::Access
