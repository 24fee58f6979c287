#pragma once
// The one shared listen socket of a client: listens and unlistens by document path, delivers each
// snapshot once, in version order, and survives drops. When the socket drops it reconnects after
// a growing delay (on the timer scheduler, so a manual clock drives it in tests) and listens again
// to every live path from the last version it delivered, so the server replays what was missed
// (or sends a reset snapshot, delivered as the current state). Push messages that arrive on the
// socket go to the message handler. Any thread may call; callbacks run on the network thread.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Backend/AuthSession.h"
#include "Platform/Backend/BackendSettings.h"
#include "Platform/Backend/DocumentTypes.h"
#include "Platform/Backend/Json.h"
#include "Platform/Backend/ServerAddress.h"
#include "Platform/Rx/IScheduler.h"
#include "Platform/Rx/Observable.h"

namespace Whitmoor::Platform::Backend {

class NetworkThread;

enum class ListenerState {
    Idle,       // nothing to listen to
    SignedOut,  // waiting for a sign-in before connecting
    Connecting,
    Open,
    WaitingToReconnect,  // dropped; a reconnect is due on the timer scheduler
    Stopped,
};

std::string ListenerStateName(ListenerState state);

struct ListenCallbacks {
    std::function<void(const DocumentSnapshot&)> Snapshot;
    // The server refused the listen (access, a bad path); the listen is over.
    std::function<void(std::exception_ptr)> Refused;
};

class ListenerConnection {
public:
    ListenerConnection(std::shared_ptr<NetworkThread> network, const BackendSettings& settings,
                       ServerAddress server, AuthSession& auth, Rx::IScheduler& timers);
    ~ListenerConnection();
    ListenerConnection(const ListenerConnection&) = delete;
    ListenerConnection& operator=(const ListenerConnection&) = delete;

    // Returns the listen's id at once; the socket opens when needed.
    std::int64_t Listen(const std::string& path, ListenCallbacks callbacks);
    void Unlisten(std::int64_t id);
    // Keeps the socket open with no listen (push messages need it).
    void SetKeepOpen(bool keepOpen);
    void SetMessageHandler(std::function<void(const Json&)> handler);
    // Cuts the socket as a network failure would; the usual reconnection follows.
    void Interrupt();

    // Listens made and neither unlistened nor refused.
    std::size_t ListenCount() const;
    ListenerState State() const;
    // The current state at once, then every change.
    Rx::Observable<ListenerState> StateChanges() const;
    // The delay before the next reconnect attempt (the one scheduled now, while waiting).
    Rx::Duration NextReconnectDelay() const;

    // Closes the socket and stops reconnecting; blocks until done. Not from the network thread.
    void Shutdown();

private:
    struct Core;
    std::shared_ptr<Core> _core;
};

}  // namespace Whitmoor::Platform::Backend
