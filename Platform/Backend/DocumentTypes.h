#pragma once
// The documents, queries and write answers of the backend's document API, as plain data.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Backend/Json.h"

namespace Whitmoor::Platform::Backend {

// One state of one document: a read's answer or a listener's snapshot. Version grows by one with
// each write of the path (0: never written). Reset marks a listener snapshot that replaces
// versions the server no longer keeps.
struct DocumentSnapshot {
    std::string Path;
    bool Exists = false;
    std::int64_t Version = 0;
    Json Data;  // null when !Exists
    std::string UpdateTime;
    bool Reset = false;
};

struct QueryDocument {
    std::string Id;
    Json Data;
    std::string UpdateTime;
    std::int64_t Version = 0;
};

struct QueryFilter {
    std::string Field;  // dotted paths reach into maps
    Json Value;         // equality only
};

struct QueryOrder {
    std::string Field;
    bool Descending = false;
};

struct DocumentQuery {
    std::string Collection;  // "matches", "matchTicketPools/P/matchTickets"
    std::vector<QueryFilter> Where;
    std::vector<QueryOrder> OrderBy;
    std::optional<int> Limit;
};

struct WriteAck {
    std::string Id;  // the new document's id (Add only)
    std::int64_t Version = 0;
    std::string UpdateTime;
};

}  // namespace Whitmoor::Platform::Backend
