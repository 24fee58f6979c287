#pragma once
// Reads and writes the chat document "emotionChats"/{match id}: one listener, whose snapshots are
// handed on on the scene's main-thread scheduler, and fire-and-forget writes of the own stamp
// list. Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Rx/CompositeDisposable.h"
#include "Platform/Rx/IScheduler.h"
#include "Platform/Rx/Observable.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseFirestoreListener.h"
#include "Scripts/Match/EmotionChat/EmotionChatEntity.h"

namespace Whitmoor::Scripts::Match::EmotionChat {

class EmotionChatModel {
public:
    static inline const std::string CollectionName = "emotionChats";

    // mainThread must outlive the model.
    explicit EmotionChatModel(Platform::Rx::IScheduler& mainThread);
    ~EmotionChatModel();
    EmotionChatModel(const EmotionChatModel&) = delete;
    EmotionChatModel& operator=(const EmotionChatModel&) = delete;

    // Every snapshot of the document, nothing while it does not exist; never completes or fails.
    // Listening again replaces the previous listener.
    Platform::Rx::Observable<std::optional<EmotionChatEntity>> ListenEmotionChat(const std::string& matchId);
    // Replaces "messages.{playerId}" with the whole list. Not awaited: a refused or failed write
    // is dropped (the failure is logged by the wrappers).
    void UpdateMessage(const std::string& matchId, const std::string& playerId,
                       const std::vector<EmotionMessageEntity>& messages);
    // Stops the listener and ends the writes' subscriptions. Safe to call twice.
    void Dispose();

private:
    Platform::Rx::IScheduler& _mainThread;
    std::unique_ptr<Scripts::Common::FirebaseWrappers::FirebaseFirestoreListener> _listener;
    Platform::Rx::CompositeDisposable _writes;
};

}  // namespace Whitmoor::Scripts::Match::EmotionChat
