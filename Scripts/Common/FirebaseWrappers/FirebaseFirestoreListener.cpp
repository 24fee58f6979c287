/*
 * Keeps at most one live registration per listener object, in a State guarded by its mutex.
 * Subscribing to the sequence from Connect runs Register, which stops the previous registration,
 * remembers the document and starts listening; Send later updates that remembered document.
 * Dispose and the destructor stop the registration but do not clear the document.
 */
#include "Scripts/Common/FirebaseWrappers/FirebaseFirestoreListener.h"

#include "Platform/Backend/ListenerConnection.h"
#include "Platform/Rx/Errors.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseException.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseFirestoreClient.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

// Held by shared pointer because the sequences made by Connect capture it and may outlive the
// listener object. Client is stored beside ListenId so that the id goes back to the connection
// that issued it, even if the configurator holds another client by then.
struct FirebaseFirestoreListener::State {
    mutable std::mutex Mutex;
    std::optional<DocumentReference> Document;
    std::shared_ptr<Platform::Backend::BackendClient> Client;
    std::optional<std::int64_t> ListenId;

    // The caller must already hold Mutex, which is not recursive. Calling it again is harmless,
    // since both fields are empty after the first time.
    void StopLocked() {
        if (ListenId && Client) {
            Client->Listener().Unlisten(*ListenId);
        }
        ListenId.reset();
        Client.reset();
    }
};

FirebaseFirestoreListener::FirebaseFirestoreListener() : _state(std::make_shared<State>()) {}

FirebaseFirestoreListener::~FirebaseFirestoreListener() {
    Dispose();
}

void FirebaseFirestoreListener::Register(
    const std::shared_ptr<State>& state, const DocumentReference& document,
    std::function<void(const Platform::Backend::DocumentSnapshot&)> onSnapshot) {
    std::lock_guard lock(state->Mutex);
    // Stopping comes before the checks, so a refused address still ends the earlier registration.
    state->StopLocked();
    // Recorded even when the checks below fail, so Send then aims at this document and not at the
    // previous one.
    state->Document = document;
    if (!document.IsValid()) {
        FailureHandling::LogError("Cannot listen to \"" + document.Path() +
                                  "\": the id must be one path segment");
        return;
    }
    auto client = FirebaseFirestoreClient::FireStore();
    if (!client) {
        FailureHandling::LogError("Cannot listen to \"" + document.Path() +
                                  "\": the document database is not configured");
        return;
    }
    Platform::Backend::ListenCallbacks callbacks;
    callbacks.Snapshot = std::move(onSnapshot);
    callbacks.Refused = [path = document.Path()](std::exception_ptr error) {
        FailureHandling::LogError("The listener on \"" + path +
                                  "\" was refused: " + Platform::Rx::ErrorMessage(error));
    };
    state->ListenId = client->Listener().Listen(document.Path(), std::move(callbacks));
    state->Client = std::move(client);
}

Platform::Rx::Observable<bool> FirebaseFirestoreListener::Send(const FieldUpdates& updates) {
    std::optional<DocumentReference> document;
    {
        std::lock_guard lock(_state->Mutex);
        // Copied out so that the lock is released before the update is built.
        document = _state->Document;
    }
    // Empty until a sequence from Connect has been subscribed; calling Connect alone does not set
    // it.
    if (!document) {
        const std::string message = "No document has been connected to send an update to";
        FailureHandling::LogError(message);
        return Platform::Rx::Observable<bool>::Throw(
            std::make_exception_ptr(FirebaseException(message, nullptr)));
    }
    return FirebaseFirestoreClient::Update(*document, updates);
}

void FirebaseFirestoreListener::Dispose() {
    std::lock_guard lock(_state->Mutex);
    _state->StopLocked();
}

bool FirebaseFirestoreListener::IsListening() const {
    std::lock_guard lock(_state->Mutex);
    return _state->ListenId.has_value();
}

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
