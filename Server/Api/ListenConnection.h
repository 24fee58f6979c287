#pragma once
// The listen protocol of one WebSocket: listen / unlisten / ping from the client, snapshots and
// push messages to it. Each listen gets its current snapshot at once, then every committed
// version in order, none skipped and none twice: the path is registered with the hub before the
// store is read, changes that arrive while a read is under way wait in a pending list, versions
// already sent are dropped, and a gap is filled from the store's history. The caller's read right
// is checked on every version before it is sent: a version the caller may not read ends that
// listen with PERMISSION_DENIED, and a replay that holds one is replaced by a reset to the
// current version (when that one may be read). A deletion right after a version the listen was
// sent is sent too: it holds no data. Everything but
// Deliver, DeliverMessage and Attach runs on the connection's strand.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Server/Api/DocumentService.h"
#include "Server/Api/IListenPort.h"
#include "Server/Api/ListenHub.h"
#include "Server/Api/ListenSnapshot.h"
#include "Server/Core/ErrorStatus.h"
#include "Server/Core/ResourcePath.h"

namespace Whitmoor::Server::Api {

class ListenConnection : public std::enable_shared_from_this<ListenConnection> {
public:
    ListenConnection(std::string userId, ListenHub& hub, DocumentService& documents);

    void Attach(std::shared_ptr<IListenPort> port);
    // Unregisters everything; nothing is sent afterwards.
    void Detach();
    void OnClientText(const std::string& text);
    // Any thread.
    void Deliver(std::shared_ptr<const ListenSnapshot> snapshot);
    void DeliverMessage(std::shared_ptr<const std::string> text);

    static constexpr std::size_t MaxListens = 512;

private:
    struct Listen {
        std::int64_t Id = 0;
        std::string Path;
        std::optional<Core::ResourcePath> Resource;
        std::int64_t Last = -1;  // the version last sent
        bool Loading = true;
        std::uint64_t Generation = 0;
        std::deque<std::shared_ptr<const ListenSnapshot>> Pending;
    };
    struct LoadResult {
        std::vector<std::shared_ptr<const ListenSnapshot>> Snapshots;
        bool Reset = false;  // Snapshots holds one current state that replaces lost versions
        std::optional<Core::ErrorStatus> Error;
        std::string Message;
    };

    std::shared_ptr<IListenPort> Port();
    void StartListen(std::int64_t id, const Core::ResourcePath& path,
                     std::optional<std::int64_t> sinceVersion);
    void StopListen(std::int64_t id);
    void Load(Listen& listen, std::optional<std::int64_t> sinceVersion);
    void FinishLoad(std::int64_t id, std::uint64_t generation, LoadResult result);
    // Both return false when the listen has ended (refused, or the connection dropped): listen
    // is then gone and must not be touched.
    bool Handle(Listen& listen, const std::shared_ptr<const ListenSnapshot>& snapshot);
    bool Emit(Listen& listen, const ListenSnapshot& snapshot, bool reset);
    void SendError(const std::optional<std::int64_t>& id, Core::ErrorStatus status,
                   const std::string& message);
    bool CheckBudget();

    const std::string _userId;
    ListenHub& _hub;
    DocumentService& _documents;
    std::mutex _portMutex;
    std::shared_ptr<IListenPort> _port;
    bool _detached = false;
    std::unordered_map<std::int64_t, Listen> _listens;
    std::unordered_map<std::string, int> _pathUses;
    std::size_t _pendingBytes = 0;
    std::uint64_t _nextGeneration = 1;
};

}  // namespace Whitmoor::Server::Api
