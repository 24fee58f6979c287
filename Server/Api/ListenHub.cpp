/*
 * Passes committed store changes to the listen connections they concern, and counts open sockets
 * per user. Two maps hold weak pointers to connections, one by path for snapshots and one by user
 * for push messages. OnChange looks a change up in both under the mutex, then lets go of it and
 * hands one shared object to the connections found.
 */
#include "Server/Api/ListenHub.h"

#include <vector>

#include "Server/Api/ListenConnection.h"
#include "Server/Api/ListenSnapshot.h"
#include "Server/Core/PushMessaging.h"

namespace Whitmoor::Server::Api {

ListenHub::ListenHub(Store::IDocumentStore& store) {
    _subscription = store.SubscribeChanges([this](const Store::ChangeEvent& event) { OnChange(event); });
}

ListenHub::~ListenHub() {
    // Ended while the mutex and maps still exist, because the callback reaches them through a bare
    // this.
    _subscription.reset();
}

void ListenHub::AddPath(const std::string& path, const std::shared_ptr<ListenConnection>& connection) {
    std::lock_guard lock(_mutex);
    // Keyed by the raw pointer: a connection added twice for a path has one entry, gets a change
    // once and is gone after one RemovePath.
    _byPath[path][connection.get()] = connection;
}

void ListenHub::RemovePath(const std::string& path, const ListenConnection* connection) {
    std::lock_guard lock(_mutex);
    auto it = _byPath.find(path);
    if (it != _byPath.end()) {
        it->second.erase(connection);
        if (it->second.empty()) {
            _byPath.erase(it);
        }
    }
}

void ListenHub::AddUser(const std::string& userId, const std::shared_ptr<ListenConnection>& connection) {
    std::lock_guard lock(_mutex);
    _byUser[userId][connection.get()] = connection;
}

void ListenHub::RemoveUser(const std::string& userId, const ListenConnection* connection) {
    std::lock_guard lock(_mutex);
    auto it = _byUser.find(userId);
    if (it != _byUser.end()) {
        it->second.erase(connection);
        if (it->second.empty()) {
            _byUser.erase(it);
        }
    }
}

bool ListenHub::ReserveSocket(const std::string& userId, int max) {
    std::lock_guard lock(_mutex);
    int& sockets = _socketsByUser[userId];
    if (sockets >= max) {
        // Only a max of 0 or less refuses at a count of 0. The lookup has just made that entry, so
        // it is taken out again.
        if (sockets == 0) {
            _socketsByUser.erase(userId);
        }
        return false;
    }
    ++sockets;
    return true;
}

void ListenHub::ReleaseSocket(const std::string& userId) {
    std::lock_guard lock(_mutex);
    auto it = _socketsByUser.find(userId);
    // A count of 1 falls to 0 and loses its entry; a user without an entry is left alone.
    if (it != _socketsByUser.end() && --it->second <= 0) {
        _socketsByUser.erase(it);
    }
}

std::size_t ListenHub::Connections() {
    std::lock_guard lock(_mutex);
    std::size_t count = 0;
    for (const auto& [user, members] : _byUser) {
        count += members.size();
    }
    return count;
}

void ListenHub::OnChange(const Store::ChangeEvent& event) {
    std::vector<std::shared_ptr<ListenConnection>> listeners;
    std::vector<std::shared_ptr<ListenConnection>> recipients;
    std::string recipient = Core::PushMessaging::Recipient(event);
    {
        std::lock_guard lock(_mutex);
        if (auto it = _byPath.find(event.Path); it != _byPath.end()) {
            for (auto& [key, weak] : it->second) {
                // The strong pointer keeps the connection alive until it is served below. One
                // removed from the map in between can still get this change.
                if (auto connection = weak.lock()) {
                    listeners.push_back(std::move(connection));
                }
            }
        }
        if (!recipient.empty()) {
            if (auto it = _byUser.find(recipient); it != _byUser.end()) {
                for (auto& [key, weak] : it->second) {
                    if (auto connection = weak.lock()) {
                        recipients.push_back(std::move(connection));
                    }
                }
            }
        }
    }
    if (!listeners.empty()) {
        // Built only when someone listens, so other changes cost no serialization.
        auto snapshot = ListenSnapshot::From(event);
        for (auto& connection : listeners) {
            connection->Deliver(snapshot);
        }
    }
    if (!recipients.empty()) {
        auto text = std::make_shared<const std::string>(Core::PushMessaging::SocketText(event));
        for (auto& connection : recipients) {
            connection->DeliverMessage(text);
        }
    }
}

}  // namespace Whitmoor::Server::Api
