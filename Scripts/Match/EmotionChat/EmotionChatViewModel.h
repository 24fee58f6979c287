#pragma once
// The stamps of one online match: shows every stamp sent after this client arrived (the own one
// too, once the backend's snapshot carries it) and lets the local player send one stamp per turn
// of the presentation. Main thread: snapshots arrive on the scheduler given at construction.
//
// Use: construct at match start, StartListeningEmotionChat(); show ReceivedNewEmotion next to the
// sender's token; show the open button while CanSendEmotion is true; SendMessage with the chosen
// stamp number; ResetCanSendEmotion when a presentation has ended; Dispose with the match.
#include <cstddef>
#include <optional>
#include <string>

#include "Platform/Rx/CompositeDisposable.h"
#include "Platform/Rx/IScheduler.h"
#include "Platform/Rx/Observable.h"
#include "Platform/Rx/Subject.h"
#include "Scripts/Match/EmotionChat/EmotionChatEntity.h"
#include "Scripts/Match/EmotionChat/EmotionChatModel.h"
#include "Scripts/Match/EmotionChat/EmotionViewEntity.h"

namespace Whitmoor::Scripts::Match::EmotionChat {

class EmotionChatViewModel {
public:
    // The backend refuses a player's list beyond this length, so a full list sends no more.
    static constexpr std::size_t MaxMessagesPerPlayer = 200;

    // mainThread must outlive this object.
    EmotionChatViewModel(std::string matchId, std::string myId, Platform::Rx::IScheduler& mainThread,
                         std::size_t maxMessagesPerPlayer = MaxMessagesPerPlayer);
    ~EmotionChatViewModel();
    EmotionChatViewModel(const EmotionChatViewModel&) = delete;
    EmotionChatViewModel& operator=(const EmotionChatViewModel&) = delete;

    // Whether the local player may send a stamp now. No current value: false until the first reset.
    Platform::Rx::Observable<bool> CanSendEmotion() const { return _canSendEmotion.AsObservable(); }
    // A stamp someone sent after the first snapshot. No current value.
    Platform::Rx::Observable<EmotionViewEntity> ReceivedNewEmotion() const {
        return _receivedNewEmotion.AsObservable();
    }
    // The last value published on CanSendEmotion.
    bool CanSend() const { return _canSend; }
    // Whether the first snapshot has come: only stamps after it are shown.
    bool HasBaseline() const { return _oldEntity.has_value(); }

    void StartListeningEmotionChat();
    // Writes the own list with the stamp appended and disables sending; nothing before the first
    // snapshot or once the own list is full.
    void SendMessage(int emotionNumber);
    // Allows sending again (unless the own list is full).
    void ResetCanSendEmotion();
    // Stops listening and ends all subscriptions. Safe to call twice.
    void Dispose();

private:
    void OnSnapshot(const std::optional<EmotionChatEntity>& snapshot);
    bool IsOwnListFull() const;
    void PublishCanSend(bool canSend);

    std::string _matchId;
    std::string _myId;
    std::size_t _maxMessages;
    EmotionChatModel _model;
    std::optional<EmotionChatEntity> _oldEntity;
    bool _canSend = false;
    Platform::Rx::CompositeDisposable _compositeDisposable;
    Platform::Rx::Subject<bool> _canSendEmotion;
    Platform::Rx::Subject<EmotionViewEntity> _receivedNewEmotion;
};

}  // namespace Whitmoor::Scripts::Match::EmotionChat
