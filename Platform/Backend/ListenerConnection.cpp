/*
 * Runs one web socket that carries many document listens, told apart by id. Public calls post work
 * to the network thread, where the map of listens and the channel live, so those need no lock; a
 * set of ids under a mutex lets other threads read the count. Ensure decides whether to connect,
 * the channel's events feed the handlers for opening, text and closing, and a close leads to an
 * immediate reconnect, a delayed one, or a wait for a sign-in. Each opening sends the whole map
 * again, with the last delivered version of each entry that has one.
 */
#include "Platform/Backend/ListenerConnection.h"

#include <algorithm>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include <spdlog/spdlog.h>

#include "Platform/Backend/BackendError.h"
#include "Platform/Backend/NetworkThread.h"
#include "Platform/Backend/WebSocketChannel.h"
#include "Platform/Rx/BehaviorSubject.h"

namespace Whitmoor::Platform::Backend {

std::string ListenerStateName(ListenerState state) {
    switch (state) {
        case ListenerState::Idle:
            return "Idle";
        case ListenerState::SignedOut:
            return "SignedOut";
        case ListenerState::Connecting:
            return "Connecting";
        case ListenerState::Open:
            return "Open";
        case ListenerState::WaitingToReconnect:
            return "WaitingToReconnect";
        case ListenerState::Stopped:
            return "Stopped";
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return "Unknown";
}

// Posted actions, timers and channel events hold the core weakly, so one that comes late finds it
// gone and does nothing. Shutdown's action is the exception and holds it strongly.
struct ListenerConnection::Core : std::enable_shared_from_this<Core> {
    struct Entry {
        std::string Path;
        // Empty until the first snapshot; from then on it is sent as sinceVersion when the listen
        // is repeated on a new socket.
        std::optional<std::int64_t> Last;  // the version last delivered
        ListenCallbacks Callbacks;
    };

    Core(std::shared_ptr<NetworkThread> network, const BackendSettings& settings, ServerAddress server,
         AuthSession& auth, Rx::IScheduler& timers)
        : Network(std::move(network)),
          Settings(settings),
          Server(std::move(server)),
          Auth(auth),
          Timers(timers) {}

    const std::shared_ptr<NetworkThread> Network;
    const BackendSettings Settings;
    const ServerAddress Server;
    AuthSession& Auth;
    Rx::IScheduler& Timers;
    Rx::BehaviorSubject<ListenerState> StateSubject{ListenerState::Idle};
    // Taken on the calling thread, so Listen can return an id before the network thread has seen
    // the listen.
    std::atomic<std::int64_t> NextId{1};
    // In ticks of Rx::Duration; atomic because it is written on the network thread and read from
    // others.
    std::atomic<std::int64_t> NextDelay{0};
    mutable std::mutex LiveMutex;
    // The ids behind ListenCount. Listen and Unlisten change it at once, while the map below
    // follows when their posted action runs.
    std::set<std::int64_t> Live;
    Rx::Disposable AuthSubscription;

    // Everything below belongs to the network thread.
    std::map<std::int64_t, Entry> Listens;
    std::shared_ptr<WebSocketChannel> Channel;
    // Goes up by one for each channel opened; an event carrying an older number comes from a
    // replaced channel and is dropped.
    std::uint64_t Generation = 0;
    // The credential the current channel was opened with: compared with the session's to notice a
    // change of user, and handed to Rejected when the server refuses it.
    std::string ChannelAuthorization;
    std::function<void(const Json&)> MessageHandler;
    bool KeepOpen = false;
    bool Stopped = false;
    bool Opened = false;
    // True from the scheduling of a reconnect until its action runs on the network thread. Ensure
    // does nothing meanwhile, so a new listen or a sign-in can't cut the delay short.
    bool ReconnectPending = false;
    // Tells the next ordinary close to go straight to Ensure, with no delay and no rise in
    // Attempts.
    bool ReconnectAtOnce = false;
    // Delayed reconnects since the last successful opening; it is the exponent of the next delay.
    int Attempts = 0;
    Rx::Disposable Reconnect;

    // The weak pointer is locked when the action runs, not when it is posted, so queued work
    // doesn't keep the core alive.
    template <class F>
    void OnNetwork(F action) {
        Network->Post([weak = weak_from_this(), action = std::move(action)]() mutable {
            if (auto self = weak.lock()) {
                action(*self);
            }
        });
    }

    void SetState(ListenerState state) {
        if (StateSubject.Value() != state) {
            StateSubject.OnNext(state);
        }
    }

    bool WantsSocket() const { return !Stopped && (!Listens.empty() || KeepOpen); }

    // Can be called after any change. It returns while a channel exists, even one still
    // connecting, so a second is never opened beside it. Otherwise it ends in Idle, SignedOut or a
    // new channel, checked in that order: with nothing to listen to the state is Idle even when
    // signed out.
    void Ensure() {
        if (Stopped || Channel || ReconnectPending) {
            return;
        }
        if (!WantsSocket()) {
            SetState(ListenerState::Idle);
            return;
        }
        auto authorization = Auth.Authorization();
        if (!authorization) {
            SetState(ListenerState::SignedOut);
            return;
        }
        OpenChannel(*authorization);
    }

    void OpenChannel(const std::string& authorization) {
        SetState(ListenerState::Connecting);
        ChannelAuthorization = authorization;
        Opened = false;
        // Captured by the three events below. If channel 4 reports its close after channel 5 was
        // opened, 4 no longer equals Generation, so the late close can't reset channel 5.
        const auto generation = ++Generation;
        auto weak = weak_from_this();
        WebSocketChannel::Events events;
        events.Opened = [weak, generation] {
            if (auto self = weak.lock(); self && self->Generation == generation) {
                self->OnOpened();
            }
        };
        events.Text = [weak, generation](const std::string& text) {
            if (auto self = weak.lock(); self && self->Generation == generation) {
                self->OnText(text);
            }
        };
        events.Closed = [weak, generation](const ChannelClosed& closed) {
            if (auto self = weak.lock(); self && self->Generation == generation) {
                self->OnClosed(closed);
            }
        };
        Channel =
            WebSocketChannel::Open(Network, Settings, Server, "/v1/listen", authorization, std::move(events));
    }

    void SendListen(std::int64_t id, const Entry& entry) {
        // The id is the client's own and stays the same on every socket, so answers after a
        // reconnect still find their entry.
        Json message = {{"op", "listen"}, {"id", id}, {"path", entry.Path}};
        if (entry.Last) {
            // The server replays every version after this one, or sends a reset.
            message["sinceVersion"] = *entry.Last;
        }
        Channel->Send(message.dump());
    }

    // Sends what the map holds now, which includes listens added while the socket was connecting.
    // Attempts goes back to zero, so the next drop starts again from the initial delay.
    void OnOpened() {
        Opened = true;
        Attempts = 0;
        SetState(ListenerState::Open);
        for (const auto& [id, entry] : Listens) {
            SendListen(id, entry);
        }
    }

    void OnText(const std::string& text) {
        // With exceptions turned off, malformed text gives a discarded value, caught by the check
        // below, instead of a throw on the network thread.
        Json message = Json::parse(text, nullptr, false);
        if (message.is_discarded() || !message.is_object() || !message.contains("op") ||
            !message["op"].is_string()) {
            spdlog::warn("Ignoring a listen message that is not understood");
            return;
        }
        // An op other than the three handled here is ignored without a log line.
        const std::string op = message["op"].get<std::string>();
        if (op == "snapshot") {
            OnSnapshot(message);
        } else if (op == "error") {
            OnError(message);
        } else if (op == "message") {
            if (MessageHandler) {
                MessageHandler(message);
            }
        }
    }

    void OnSnapshot(const Json& message) {
        if (!message.contains("id") || !message["id"].is_number_integer()) {
            return;
        }
        auto it = Listens.find(message["id"].get<std::int64_t>());
        if (it == Listens.end()) {
            return;  // unlistened meanwhile
        }
        Entry& entry = it->second;
        DocumentSnapshot snapshot;
        snapshot.Path = entry.Path;
        snapshot.Exists = message.value("exists", false);
        snapshot.Version = message.value("version", std::int64_t{0});
        snapshot.Reset = message.value("reset", false);
        if (snapshot.Exists && message.contains("data")) {
            snapshot.Data = message["data"];
        }
        snapshot.UpdateTime = message.value("updateTime", std::string());
        // A resumed listen may overlap what was already delivered; each version goes out once.
        if (entry.Last && !snapshot.Reset && snapshot.Version <= *entry.Last) {
            // With 7 last delivered, a replayed 6 or 7 stops here and 8 goes on. A reset passes
            // whatever its version, even a lower one.
            return;
        }
        // A reset also sets this, so after a reset from 7 to 3 the next resume asks for what
        // follows 3, and 4 is delivered.
        entry.Last = snapshot.Version;
        if (entry.Callbacks.Snapshot) {
            auto callback = entry.Callbacks.Snapshot;  // the entry may go while it runs
            callback(snapshot);
        }
    }

    // An error with a known id ends that listen; one without an id is only logged and leaves the
    // listens and the socket as they are.
    void OnError(const Json& message) {
        const std::string status = message.value("status", std::string("UNKNOWN"));
        const std::string text = message.value("message", std::string("The listen was refused"));
        if (!message.contains("id") || !message["id"].is_number_integer()) {
            spdlog::warn("The listen connection reported {}: {}", status, text);
            return;
        }
        const auto id = message["id"].get<std::int64_t>();
        auto it = Listens.find(id);
        if (it == Listens.end()) {
            return;
        }
        // Moved out first because the erase destroys the entry. The callback runs last, with the
        // id gone from both collections and the mutex released, so it can call ListenCount or
        // Listen without blocking on that mutex.
        auto refused = std::move(it->second.Callbacks.Refused);
        Listens.erase(it);
        {
            std::lock_guard lock(LiveMutex);
            Live.erase(id);
        }
        if (refused) {
            refused(BackendError::Service(status, text, 0));
        }
    }

    // The order of the checks matters: Stopped rules out any reconnect, and a refused credential
    // is handled before the reconnect paths so that it isn't simply tried again on a timer.
    void OnClosed(const ChannelClosed& closed) {
        Channel.reset();
        if (Stopped) {
            return;
        }
        if (closed.Unauthorized) {
            spdlog::warn("The listen connection was refused its sign-in");
            SetState(ListenerState::SignedOut);
            // No timer is set on this path; the next attempt comes from a change in the session or
            // another call that reaches Ensure.
            Auth.Rejected(ChannelAuthorization);
            return;
        }
        if (ReconnectAtOnce) {
            ReconnectAtOnce = false;
            Ensure();
            return;
        }
        if (!WantsSocket()) {
            SetState(ListenerState::Idle);
            return;
        }
        // Doubles with each failure up to the maximum. With an initial delay of 500 ms and a
        // maximum of 30 s, Attempts of 0, 1 and 2 give 500, 1000 and 2000 ms, and 6 gives 32 s,
        // cut to 30 s. The limit of 20 keeps the shift well within 64 bits.
        const auto delay = std::min<Rx::Duration>(
            Settings.ReconnectInitialDelay * (std::int64_t{1} << std::min(Attempts, 20)),
            Settings.ReconnectMaxDelay);
        Attempts = std::min(Attempts + 1, 30);
        NextDelay = delay.count();
        spdlog::info("Listen connection {} ({}); reconnecting in {} ms", Opened ? "lost" : "failed",
                     closed.Reason, std::chrono::duration_cast<std::chrono::milliseconds>(delay).count());
        ReconnectPending = true;
        SetState(ListenerState::WaitingToReconnect);
        // The timer's callback doesn't touch the core's state itself but posts to the network
        // thread. There the pending flag must be cleared before Ensure, which would otherwise
        // return at once.
        Reconnect = Timers.Schedule(delay, [weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                self->OnNetwork([](Core& core) {
                    core.ReconnectPending = false;
                    core.Ensure();
                });
            }
        });
    }

    // Without a channel, this is how a signed-out connection starts once a user signs in. With
    // one, an unchanged credential leaves the socket alone.
    void OnAuthChanged() {
        if (Stopped) {
            return;
        }
        const auto authorization = Auth.Authorization();
        if (Channel) {
            if (!authorization || *authorization != ChannelAuthorization) {
                // Another user (or none): the socket speaks for the old one.
                ReconnectAtOnce = authorization.has_value();
                Channel->Abort();
            }
            return;
        }
        Ensure();
    }
};

ListenerConnection::ListenerConnection(std::shared_ptr<NetworkThread> network,
                                       const BackendSettings& settings, ServerAddress server,
                                       AuthSession& auth, Rx::IScheduler& timers)
    : _core(std::make_shared<Core>(std::move(network), settings, std::move(server), auth, timers)) {
    // The core owns this subscription, so a strong pointer in the callback would form a cycle and
    // keep both alive.
    _core->AuthSubscription =
        auth.StateChanged().Subscribe([weak = std::weak_ptr<Core>(_core)](const Rx::Unit&) {
            if (auto core = weak.lock()) {
                core->OnNetwork([](Core& c) { c.OnAuthChanged(); });
            }
        });
}

ListenerConnection::~ListenerConnection() {
    _core->AuthSubscription.Dispose();
}

std::int64_t ListenerConnection::Listen(const std::string& path, ListenCallbacks callbacks) {
    const auto id = _core->NextId++;
    {
        std::lock_guard lock(_core->LiveMutex);
        // Added before the action is posted, so a refusal on the network thread can't try to
        // remove the id before it is there.
        _core->Live.insert(id);
    }
    _core->OnNetwork([id, path, callbacks = std::move(callbacks)](Core& core) mutable {
        if (core.Stopped) {
            return;
        }
        auto& entry = core.Listens[id];
        entry.Path = path;
        entry.Callbacks = std::move(callbacks);
        // Only an open channel can take the message now. While one is connecting, Ensure returns
        // and the entry waits in the map for OnOpened.
        if (core.Channel && core.StateSubject.Value() == ListenerState::Open) {
            core.SendListen(id, entry);
        } else {
            core.Ensure();
        }
    });
    return id;
}

void ListenerConnection::Unlisten(std::int64_t id) {
    {
        std::lock_guard lock(_core->LiveMutex);
        _core->Live.erase(id);
    }
    _core->OnNetwork([id](Core& core) {
        // Already refused or unlistened, or never known: there is nothing to tell the server.
        if (core.Listens.erase(id) == 0) {
            return;
        }
        // Without an open channel, leaving the map is enough, since the next opening sends only
        // what remains in it.
        if (core.Channel && core.StateSubject.Value() == ListenerState::Open) {
            core.Channel->Send(Json{{"op", "unlisten"}, {"id", id}}.dump());
        }
    });
}

void ListenerConnection::SetKeepOpen(bool keepOpen) {
    _core->OnNetwork([keepOpen](Core& core) {
        core.KeepOpen = keepOpen;
        core.Ensure();
    });
}

void ListenerConnection::SetMessageHandler(std::function<void(const Json&)> handler) {
    // Swapped on the thread that calls the handler, so a replacement can't overlap a running call.
    _core->OnNetwork(
        [handler = std::move(handler)](Core& core) mutable { core.MessageHandler = std::move(handler); });
}

void ListenerConnection::Interrupt() {
    _core->OnNetwork([](Core& core) {
        if (core.Channel) {
            core.Channel->Abort();
        }
    });
}

std::size_t ListenerConnection::ListenCount() const {
    std::lock_guard lock(_core->LiveMutex);
    return _core->Live.size();
}

ListenerState ListenerConnection::State() const {
    return _core->StateSubject.Value();
}

Rx::Observable<ListenerState> ListenerConnection::StateChanges() const {
    return _core->StateSubject.AsObservable();
}

Rx::Duration ListenerConnection::NextReconnectDelay() const {
    return Rx::Duration(_core->NextDelay.load());
}

// The action captures the promise by reference, which holds because this call waits for it. On the
// network thread the wait would block the very thread that must run the action.
void ListenerConnection::Shutdown() {
    _core->AuthSubscription.Dispose();
    std::promise<void> done;
    auto finished = done.get_future();
    _core->Network->Post([core = _core, &done] {
        // Set before the abort, so that a close event arriving afterwards returns early and Ensure
        // opens no new channel.
        core->Stopped = true;
        core->Reconnect.Dispose();
        if (core->Channel) {
            core->Channel->Abort();
            core->Channel.reset();
        }
        core->Listens.clear();
        core->MessageHandler = nullptr;
        core->SetState(ListenerState::Stopped);
        done.set_value();
    });
    finished.wait();
    std::lock_guard lock(_core->LiveMutex);
    _core->Live.clear();
}

}  // namespace Whitmoor::Platform::Backend
