#pragma once
// The state every listen connection shares: one subscription to the store's change feed, and
// which connections listen to which path and belong to which user. Each change is serialized once
// and handed to the interested connections (copied out under the lock, delivered outside it).
// Thread-safe; the feed callback runs on the store's thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Api {

class ListenConnection;

class ListenHub {
public:
    explicit ListenHub(Store::IDocumentStore& store);
    ~ListenHub();

    void AddPath(const std::string& path, const std::shared_ptr<ListenConnection>& connection);
    void RemovePath(const std::string& path, const ListenConnection* connection);
    void AddUser(const std::string& userId, const std::shared_ptr<ListenConnection>& connection);
    void RemoveUser(const std::string& userId, const ListenConnection* connection);

    // A place for one more listen socket of the player; false when they hold max already. Each
    // place taken is given back with ReleaseSocket.
    bool ReserveSocket(const std::string& userId, int max);
    void ReleaseSocket(const std::string& userId);
    // Listen connections attached now (one per open WebSocket).
    std::size_t Connections();

    void CountSlowReaderDrop() { ++_slowReaderDrops; }
    std::uint64_t SlowReaderDrops() const { return _slowReaderDrops; }

private:
    using Members = std::unordered_map<const ListenConnection*, std::weak_ptr<ListenConnection>>;
    void OnChange(const Store::ChangeEvent& event);

    std::mutex _mutex;
    std::unordered_map<std::string, Members> _byPath;
    std::unordered_map<std::string, Members> _byUser;
    std::unordered_map<std::string, int> _socketsByUser;
    std::atomic<std::uint64_t> _slowReaderDrops{0};
    // Last, so it is dropped first: no callback runs on a half-destroyed hub.
    std::unique_ptr<Store::IChangeSubscription> _subscription;
};

}  // namespace Whitmoor::Server::Api
