/*
 * Connects the chat document to the view model in both directions: a replaceable listener brings
 * snapshots in, and independent partial updates carry the player's own list out. Dispose ends
 * both.
 */
#include "Scripts/Match/EmotionChat/EmotionChatModel.h"

#include <exception>

#include "Scripts/Common/FirebaseWrappers/FirebaseFirestoreClient.h"

namespace Whitmoor::Scripts::Match::EmotionChat {

using Scripts::Common::FirebaseWrappers::FieldUpdates;
using Scripts::Common::FirebaseWrappers::FirebaseFirestoreClient;
using Scripts::Common::FirebaseWrappers::FirebaseFirestoreListener;

EmotionChatModel::EmotionChatModel(Platform::Rx::IScheduler& mainThread) : _mainThread(mainThread) {}

EmotionChatModel::~EmotionChatModel() {
    Dispose();
}

Platform::Rx::Observable<std::optional<EmotionChatEntity>> EmotionChatModel::ListenEmotionChat(
    const std::string& matchId) {
    // The old listener is stopped before its replacement is made, so two never feed snapshots side
    // by side.
    if (_listener) {
        _listener->Dispose();
    }
    _listener = std::make_unique<FirebaseFirestoreListener>();
    // Snapshots arrive on the network thread.
    return _listener->Connect<EmotionChatEntity>(CollectionName, matchId).ObserveOn(_mainThread);
}

void EmotionChatModel::UpdateMessage(const std::string& matchId, const std::string& playerId,
                                     const std::vector<EmotionMessageEntity>& messages) {
    // The dotted path limits the update to this player's entry, leaving the other players' lists
    // alone. The empty error handler makes a failure end here, without reaching the caller.
    _writes.Add(FirebaseFirestoreClient::Update(CollectionName, matchId,
                                                FieldUpdates{{"messages." + playerId, messages}})
                    .Subscribe([](const bool&) {}, [](std::exception_ptr) {}));
}

void EmotionChatModel::Dispose() {
    if (_listener) {
        _listener->Dispose();
        _listener.reset();
    }
    _writes.Dispose();
}

}  // namespace Whitmoor::Scripts::Match::EmotionChat
