#include "Server/Game/PostgresLeaderLock.h"

#include <spdlog/spdlog.h>
#include <pqxx/pqxx>

namespace Whitmoor::Server::Game {

namespace {
// The two-key form keeps clear of the store's own one-key advisory locks.
constexpr const char* TryLock =
    "SELECT pg_try_advisory_lock(hashtext('whitmoor-game-loops'), hashtext(coalesce(current_schema(), '')))";
}  // namespace

struct PostgresLeaderLock::Session {
    explicit Session(const std::string& connection) : Connection(connection) {}
    pqxx::connection Connection;
};

PostgresLeaderLock::PostgresLeaderLock(std::string connection) : _connectionString(std::move(connection)) {}

PostgresLeaderLock::~PostgresLeaderLock() {
    Release();
}

bool PostgresLeaderLock::Hold() {
    try {
        if (!_connection) {
            _connection = std::make_unique<Session>(_connectionString);
            _held = false;
        }
        pqxx::nontransaction query(_connection->Connection);
        if (_held) {
            // Still our session: the lock lives exactly as long as it does.
            query.exec("SELECT 1");
            return true;
        }
        _held = query.exec(TryLock)[0][0].as<bool>();
        if (_held) {
            spdlog::info("This instance now runs the game's background loops");
        }
        return _held;
    } catch (const std::exception& e) {
        if (_held) {
            spdlog::warn("Lost the game loops' lock: {}", e.what());
        }
        _connection.reset();
        _held = false;
        return false;
    }
}

void PostgresLeaderLock::Release() {
    // Closing the session frees the lock.
    _connection.reset();
    _held = false;
}

}  // namespace Whitmoor::Server::Game
