#pragma once
// One libpqxx connection with the store's prepared statements. Used by one thread at a time.
#include <memory>
#include <string>

#include <pqxx/pqxx>

namespace Whitmoor::Server::Store {

class PostgresConnection {
public:
    // Throws StoreError(Unavailable) when it cannot connect or the search path names no schema.
    explicit PostgresConnection(const std::string& connection);

    pqxx::connection& Raw() { return *_connection; }

    // The schema the store's tables live in (the first of the search path).
    const std::string& Schema() const { return _schema; }

    // Prepares the statements the store runs (after the schema is migrated).
    void PrepareStatements();

private:
    std::unique_ptr<pqxx::connection> _connection;
    std::string _schema;
};

}  // namespace Whitmoor::Server::Store
