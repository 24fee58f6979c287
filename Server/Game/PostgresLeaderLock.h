#pragma once
// Leadership among instances sharing one PostgreSQL database: a session-level advisory lock on a
// connection of its own, keyed by the store's schema so that separate stores in one database do
// not contend. When the holder dies its session ends and the lock frees, and another instance
// takes it on its next try. Only the loop thread uses it.
#include <memory>
#include <string>

#include "Server/Game/ILeaderLock.h"

namespace Whitmoor::Server::Game {

class PostgresLeaderLock final : public ILeaderLock {
public:
    explicit PostgresLeaderLock(std::string connection);
    ~PostgresLeaderLock() override;

    bool Hold() override;
    void Release() override;

private:
    struct Session;  // the lock's own connection (libpqxx stays out of this header)
    std::string _connectionString;
    std::unique_ptr<Session> _connection;
    bool _held = false;
};

}  // namespace Whitmoor::Server::Game
