#pragma once
// A live listener on one document, owned by one feature model at a time. Connect registers it
// when subscribed and pushes every snapshot as it arrives (on the network thread; consumers
// observe on the main thread): the converted record, or nothing when the document does not exist
// or was deleted. The sequence never completes and never fails. Ending the subscription leaves
// the listener running; only Dispose (or destroying the listener) stops it. Thread-safe.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Platform/Backend/BackendClient.h"
#include "Platform/Backend/DocumentTypes.h"
#include "Platform/Rx/Observable.h"
#include "Scripts/Common/FirebaseWrappers/DocumentConverter.h"
#include "Scripts/Common/FirebaseWrappers/DocumentReference.h"
#include "Scripts/Common/FirebaseWrappers/FailureHandling.h"
#include "Scripts/Common/FirebaseWrappers/FieldValue.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

class FirebaseFirestoreListener {
public:
    FirebaseFirestoreListener();
    ~FirebaseFirestoreListener();
    FirebaseFirestoreListener(const FirebaseFirestoreListener&) = delete;
    FirebaseFirestoreListener& operator=(const FirebaseFirestoreListener&) = delete;

    // Remembers the document and listens to it, replacing an earlier registration of this listener.
    template <class T>
    Platform::Rx::Observable<std::optional<T>> Connect(const std::string& path, const std::string& id);
    // A field-path update of the document last connected, as FirebaseFirestoreClient::Update.
    Platform::Rx::Observable<bool> Send(const FieldUpdates& updates);
    // Stops the live listener, if one is registered, and forgets it.
    void Dispose();
    bool IsListening() const;

private:
    struct State;
    static void Register(const std::shared_ptr<State>& state, const DocumentReference& document,
                         std::function<void(const Platform::Backend::DocumentSnapshot&)> onSnapshot);
    std::shared_ptr<State> _state;
};

template <class T>
Platform::Rx::Observable<std::optional<T>> FirebaseFirestoreListener::Connect(const std::string& path,
                                                                              const std::string& id) {
    return Platform::Rx::Observable<std::optional<T>>(
        [state = _state,
         document = DocumentReference(path, id)](const Platform::Rx::Subscriber<std::optional<T>>& down) {
            Register(state, document, [down](const Platform::Backend::DocumentSnapshot& snapshot) {
                std::optional<T> record;
                if (snapshot.Exists) {
                    try {
                        record = FromDocument<T>(snapshot.Data);
                    } catch (...) {
                        FailureHandling::Logged(std::current_exception());
                        return;
                    }
                }
                down.OnNext(record);
            });
            return Platform::Rx::Disposable();
        });
}

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
