#pragma once
// One schema change, named by the UTC time it was written ("20250601090000_documents"). A store
// applies the ones its database has not recorded, in name order, and records each.
#include <string>

namespace Whitmoor::Server::Store {

struct StoreMigration {
    std::string Name;
    std::string Sql;
};

}  // namespace Whitmoor::Server::Store
