/*
 * Sends one client the versions of the documents it listens to, in order and without gaps.
 * OnClientText starts and stops listens; a new one registers with the hub, then Load reads the
 * store on a worker and FinishLoad sends the result. Snapshots reach Handle through Deliver, and
 * it sends, skips or holds them, or loads again after a gap; Emit checks the read right before
 * sending. Listens, path counts and pending bytes are used on the port's strand without a lock;
 * only the port pointer has one. Attach must come before any client text.
 */
#include "Server/Api/ListenConnection.h"

#include <spdlog/spdlog.h>

#include "Server/Core/ApiError.h"
#include "Server/Core/JsonInput.h"
#include "Server/Core/ResourcePath.h"
#include "Server/Core/Utf8.h"

namespace Whitmoor::Server::Api {

using Core::ApiError;
using Core::ErrorStatus;

ListenConnection::ListenConnection(std::string userId, ListenHub& hub, DocumentService& documents)
    : _userId(std::move(userId)), _hub(hub), _documents(documents) {}

// Returns an owning copy, so the port outlives a Detach that happens while the caller uses it.
std::shared_ptr<IListenPort> ListenConnection::Port() {
    std::lock_guard lock(_portMutex);
    return _port;
}

// The port is stored before the hub learns of this connection, because a delivery that finds no
// port is dropped.
void ListenConnection::Attach(std::shared_ptr<IListenPort> port) {
    {
        std::lock_guard lock(_portMutex);
        _port = std::move(port);
    }
    _hub.AddUser(_userId, shared_from_this());
}

// May be called repeatedly; the flag makes later calls return. It clears the listens, so a caller
// holding a Listen reference must not touch it afterwards.
void ListenConnection::Detach() {
    if (_detached) {
        return;
    }
    _detached = true;
    _hub.RemoveUser(_userId, this);
    for (auto& [path, uses] : _pathUses) {
        _hub.RemovePath(path, this);
    }
    _pathUses.clear();
    _listens.clear();
    _pendingBytes = 0;
    std::lock_guard lock(_portMutex);
    _port.reset();
}

void ListenConnection::Deliver(std::shared_ptr<const ListenSnapshot> snapshot) {
    auto port = Port();
    if (!port) {
        return;
    }
    // Hops to the strand, where the listens may be read. The connection may be detached by the
    // time this runs, hence the check inside.
    port->Dispatch([self = shared_from_this(), snapshot = std::move(snapshot)] {
        if (self->_detached) {
            return;
        }
        // By id: handling one may end it (refused) or the whole connection (its buffer).
        std::vector<std::int64_t> ids;
        for (const auto& [id, listen] : self->_listens) {
            if (listen.Path == snapshot->Path) {
                ids.push_back(id);
            }
        }
        for (auto id : ids) {
            auto it = self->_listens.find(id);
            if (it != self->_listens.end()) {
                self->Handle(it->second, snapshot);
            }
            if (self->_detached) {
                return;
            }
        }
    });
}

void ListenConnection::DeliverMessage(std::shared_ptr<const std::string> text) {
    auto port = Port();
    if (!port) {
        return;
    }
    port->Dispatch([self = shared_from_this(), port, text = std::move(text)] {
        if (!self->_detached) {
            port->Send(*text);
        }
    });
}

void ListenConnection::SendError(const std::optional<std::int64_t>& id, ErrorStatus status,
                                 const std::string& message) {
    auto port = Port();
    if (!port) {
        return;
    }
    // The message may quote client input. Printable and the replace handler keep invalid UTF-8
    // from making dump throw; without an id the field is null.
    Store::Json error = {{"op", "error"},
                         {"id", id ? Store::Json(*id) : Store::Json()},
                         {"status", Core::StatusName(status)},
                         {"message", Core::Utf8::Printable(message)}};
    port->Send(error.dump(-1, ' ', false, Store::Json::error_handler_t::replace));
}

void ListenConnection::OnClientText(const std::string& text) {
    if (_detached) {
        return;
    }
    Store::Json message;
    try {
        message = Core::JsonInput::Parse(text, 8);
    } catch (const ApiError& e) {
        SendError(std::nullopt, e.Status, e.what());
        return;
    } catch (const std::exception&) {
        SendError(std::nullopt, ErrorStatus::InvalidArgument, "Malformed JSON");
        return;
    }
    // Read before the other checks so that their errors can name the listen. A text or fraction
    // such as "1" or 1.5 does not count as an id.
    std::optional<std::int64_t> id;
    if (message.is_object() && message.contains("id") && message["id"].is_number_integer()) {
        id = message["id"].get<std::int64_t>();
    }
    if (!message.is_object() || !message.contains("op") || !message["op"].is_string()) {
        SendError(id, ErrorStatus::InvalidArgument, "A message is an object with an \"op\"");
        return;
    }
    const std::string op = message["op"].get<std::string>();
    // Handled before the id is demanded, as a ping may come without one.
    if (op == "ping") {
        Store::Json pong = {{"op", "pong"}};
        if (id) {
            pong["id"] = *id;
        }
        Port()->Send(pong.dump());
        return;
    }
    if (!id) {
        SendError(std::nullopt, ErrorStatus::InvalidArgument, "\"id\" must be an integer");
        return;
    }
    if (op == "unlisten") {
        // An unknown id is ignored without an error, so an unlisten may cross with a listen that
        // has just ended.
        StopListen(*id);
        return;
    }
    if (op != "listen") {
        SendError(id, ErrorStatus::InvalidArgument, "\"op\" is \"listen\", \"unlisten\" or \"ping\"");
        return;
    }
    if (!message.contains("path") || !message["path"].is_string()) {
        SendError(id, ErrorStatus::InvalidArgument, "\"path\" must be a text");
        return;
    }
    std::optional<std::int64_t> since;
    // Leaving it out asks for the current version. Giving 0 asks for the changes from version 1
    // on, or a reset if they cannot be replayed.
    if (message.contains("sinceVersion")) {
        if (!message["sinceVersion"].is_number_integer() || message["sinceVersion"].get<std::int64_t>() < 0) {
            SendError(id, ErrorStatus::InvalidArgument, "\"sinceVersion\" must be an integer of at least 0");
            return;
        }
        since = message["sinceVersion"].get<std::int64_t>();
    }
    // Refused here because StartListen would otherwise overwrite the running listen and count its
    // path twice.
    if (_listens.count(*id) != 0) {
        SendError(id, ErrorStatus::InvalidArgument, "This listen id is already in use");
        return;
    }
    if (_listens.size() >= MaxListens) {
        SendError(id, ErrorStatus::ResourceExhausted, "Too many listens on one connection");
        return;
    }
    std::optional<Core::ResourcePath> path;
    try {
        path = Core::ResourcePath::Document(message["path"].get<std::string>());
    } catch (const ApiError& e) {
        SendError(id, e.Status, e.what());
        return;
    }
    StartListen(*id, *path, since);
}

void ListenConnection::StartListen(std::int64_t id, const Core::ResourcePath& resource,
                                   std::optional<std::int64_t> since) {
    const std::string& path = resource.Text();
    Listen& listen = _listens[id];
    listen.Id = id;
    listen.Path = path;
    listen.Resource = resource;
    if (since) {
        listen.Last = *since;  // the client holds this version already
    }
    // Registered before the store is read, so no version committed after the read is missed.
    if (_pathUses[path]++ == 0) {
        _hub.AddPath(path, shared_from_this());
    }
    Load(listen, since);
}

void ListenConnection::StopListen(std::int64_t id) {
    auto it = _listens.find(id);
    if (it == _listens.end()) {
        return;
    }
    // Held snapshots vanish with the listen, so their bytes leave the shared total first.
    for (const auto& pending : it->second.Pending) {
        _pendingBytes -= pending->Tail.size();
    }
    // Copied because the erase destroys the listen that owns the text.
    std::string path = it->second.Path;
    _listens.erase(it);
    if (--_pathUses[path] == 0) {
        _pathUses.erase(path);
        _hub.RemovePath(path, this);
    }
}

// While Loading is set, Handle holds new snapshots back. The new generation makes the result of
// any earlier load for this id stale, even if the id was dropped and used again.
void ListenConnection::Load(Listen& listen, std::optional<std::int64_t> since) {
    listen.Loading = true;
    listen.Generation = _nextGeneration++;
    auto port = Port();
    if (!port) {
        return;
    }
    // Captures copies, not the Listen, which may be erased before the worker gets to it.
    port->RunBlocking([self = shared_from_this(), id = listen.Id, generation = listen.Generation,
                       resource = *listen.Resource, since] {
        const std::string& path = resource.Text();
        LoadResult result;
        try {
            auto current = self->_documents.Get(self->_userId, resource);
            // Of the four cases, an equal version needs no branch: nothing is sent and the listen
            // simply goes live.
            if (!since) {
                result.Snapshots.push_back(ListenSnapshot::From(current));
            } else if (*since < current.Version) {
                auto history = self->_documents.Store().History(path, *since);
                // Replay needs an unbroken run from the next version. With since 3 and current 6,
                // history must begin at 4; if the oldest kept is 5, the client gets version 6 as a
                // reset.
                bool replay = history && !history->empty() && history->front().Version == *since + 1;
                // Only versions the caller may read are replayed; a history holding another
                // becomes a reset to the current version, which Get found readable.
                for (std::size_t i = 0; replay && i < history->size(); ++i) {
                    replay = bool(self->_documents.CanRead(self->_userId, resource, (*history)[i]));
                }
                if (replay) {
                    for (const auto& change : *history) {
                        result.Snapshots.push_back(ListenSnapshot::From(change));
                    }
                } else {
                    result.Snapshots.push_back(ListenSnapshot::From(current));
                    result.Reset = true;
                }
            } else if (*since > current.Version) {
                // The client knows a version this store never had (another database, a restore).
                result.Snapshots.push_back(ListenSnapshot::From(current));
                result.Reset = true;
            }
        } catch (const ApiError& e) {
            result.Error = e.Status;
            result.Message = e.what();
        } catch (const Store::StoreError& e) {
            result.Error = Core::StatusFromStoreError(e.Code);
            result.Message = e.what();
        } catch (const std::exception& e) {
            spdlog::error("Listen read of {} failed: {}", path, e.what());
            result.Error = ErrorStatus::Internal;
            result.Message = "Internal error";
        }
        if (auto port = self->Port()) {
            port->Dispatch([self, id, generation, result = std::move(result)]() mutable {
                self->FinishLoad(id, generation, std::move(result));
            });
        }
    });
}

void ListenConnection::FinishLoad(std::int64_t id, std::uint64_t generation, LoadResult result) {
    if (_detached) {
        return;
    }
    auto it = _listens.find(id);
    if (it == _listens.end() || it->second.Generation != generation) {
        return;  // unlistened (and maybe listened again) meanwhile
    }
    Listen& listen = it->second;
    if (result.Error) {
        SendError(id, *result.Error, result.Message);
        StopListen(id);
        return;
    }
    for (const auto& snapshot : result.Snapshots) {
        // A reset goes out even when its version is lower: a client at 9 in a store at 4 gets 4,
        // and Last drops to 4. Otherwise versions already sent are skipped.
        if (result.Reset || snapshot->Version > listen.Last) {
            // After false the listen may be erased, so nothing here may use the reference again.
            if (!Emit(listen, *snapshot, result.Reset)) {
                return;
            }
        }
    }
    listen.Loading = false;
    // Taken out of the listen before the replay, since Handle may find a gap, start another load
    // and fill Pending anew.
    auto pending = std::move(listen.Pending);
    listen.Pending.clear();
    // All bytes are given back before the replay: Handle adds again what it holds again, and a
    // listen ended midway leaves no stale bytes in the total.
    for (const auto& snapshot : pending) {
        _pendingBytes -= snapshot->Tail.size();
    }
    for (const auto& snapshot : pending) {
        if (!Handle(listen, snapshot)) {
            return;
        }
    }
}

// False means that the listen or the whole connection has ended, and the reference must not be
// used.
bool ListenConnection::Handle(Listen& listen, const std::shared_ptr<const ListenSnapshot>& snapshot) {
    if (listen.Loading) {
        listen.Pending.push_back(snapshot);
        _pendingBytes += snapshot->Tail.size();
        return CheckBudget();
    }
    if (snapshot->Version <= listen.Last) {
        return true;  // already sent
    }
    if (snapshot->Version == listen.Last + 1) {
        return Emit(listen, *snapshot, false);
    }
    // A gap: fetch the missing versions (or a reset) before sending this one.
    listen.Pending.push_back(snapshot);
    _pendingBytes += snapshot->Tail.size();
    if (!CheckBudget()) {
        return false;
    }
    // The held snapshot is not sent twice: with Last 4 and an arriving 6, the load brings 5 and 6,
    // and the held 6 is then skipped as old.
    Load(listen, listen.Last);
    return true;
}

// The right is checked for each version, not once per listen, because rules or data may have
// changed since the last one.
bool ListenConnection::Emit(Listen& listen, const ListenSnapshot& snapshot, bool reset) {
    auto decision = _documents.CanRead(_userId, *listen.Resource, snapshot.Document);
    // A deletion holds no data: a listen whose last version, checked, is the one just before it
    // learns only that the document is gone, whatever the rules say of a missing one (a rule
    // that reads its readers from the data would otherwise end the listen with an error).
    const bool goneAfterSeen = !snapshot.Document.Exists && !reset && snapshot.Version == listen.Last + 1;
    if (!decision && !goneAfterSeen) {
        // The right is gone (or never was, for a document created after the listen began):
        // this listen ends here, and the version is not sent.
        const std::int64_t id = listen.Id;
        // The id was copied out because StopListen destroys the listen.
        SendError(id, ErrorStatus::PermissionDenied, decision.Reason);
        StopListen(id);
        return false;
    }
    listen.Last = snapshot.Version;
    if (auto port = Port()) {
        // False means the port has already dropped the connection, so what is left is to leave the
        // hub.
        if (!port->Send(snapshot.Text(listen.Id, reset))) {
            Detach();
            return false;
        }
    }
    return !_detached;
}

bool ListenConnection::CheckBudget() {
    auto port = Port();
    if (!port) {
        return false;
    }
    // Held and queued bytes share one limit. With a limit of 1000, 600 held and 500 queued end the
    // connection, while exactly 1000 passes.
    if (_pendingBytes + port->QueuedBytes() > port->BufferLimit()) {
        port->Drop("listen buffer full");
        Detach();
        return false;
    }
    return true;
}

}  // namespace Whitmoor::Server::Api
