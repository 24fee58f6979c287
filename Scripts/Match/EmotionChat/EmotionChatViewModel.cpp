/*
 * Turns whole-document snapshots into single stamp events by comparing them with a stored
 * baseline. The first snapshot with message lists becomes the baseline; later ones update it
 * player by player. Sending builds on that same baseline but leaves it unchanged, so the own stamp
 * takes the same path back as everyone else's.
 */
#include "Scripts/Match/EmotionChat/EmotionChatViewModel.h"

#include <utility>
#include <vector>

#include "Scripts/Common/Shell/LocalDateTime.h"

namespace Whitmoor::Scripts::Match::EmotionChat {

EmotionChatViewModel::EmotionChatViewModel(std::string matchId, std::string myId,
                                           Platform::Rx::IScheduler& mainThread,
                                           std::size_t maxMessagesPerPlayer)
    : _matchId(std::move(matchId)),
      _myId(std::move(myId)),
      _maxMessages(maxMessagesPerPlayer),
      _model(mainThread) {}

EmotionChatViewModel::~EmotionChatViewModel() {
    Dispose();
}

void EmotionChatViewModel::StartListeningEmotionChat() {
    _compositeDisposable.Add(_model.ListenEmotionChat(_matchId).Subscribe(
        [this](const std::optional<EmotionChatEntity>& snapshot) { OnSnapshot(snapshot); }));
}

void EmotionChatViewModel::OnSnapshot(const std::optional<EmotionChatEntity>& snapshot) {
    if (!snapshot || snapshot->Messages.empty()) {
        return;
    }
    if (!_oldEntity) {
        // Stamps sent before this client arrived are history, not news.
        _oldEntity = snapshot;
        return;
    }
    for (const auto& [playerId, messages] : snapshot->Messages) {
        auto& known = _oldEntity->Messages[playerId];
        // Lists are compared by length alone. If 3 stamps are known and 5 arrive, one event goes
        // out, for the fifth.
        if (messages.size() == known.size() || messages.empty()) {
            continue;
        }
        // Two writes may reach us in one snapshot: take the whole list, or every later snapshot
        // would differ in length again and repeat the stamp.
        known = messages;
        _receivedNewEmotion.OnNext({playerId, messages.back().EmotionId});
    }
}

// Judged by the baseline, so a stamp just sent counts once its snapshot has arrived. With a limit
// of 200, a list of 199 still takes one more.
bool EmotionChatViewModel::IsOwnListFull() const {
    if (!_oldEntity) {
        return false;
    }
    const auto mine = _oldEntity->Messages.find(_myId);
    return mine != _oldEntity->Messages.end() && mine->second.size() >= _maxMessages;
}

void EmotionChatViewModel::SendMessage(int emotionNumber) {
    if (!_oldEntity) {
        return;
    }
    if (!IsOwnListFull()) {
        // The write replaces the whole list, so the known stamps must be copied in ahead of the
        // new one or they would be lost.
        std::vector<EmotionMessageEntity> messages;
        const auto mine = _oldEntity->Messages.find(_myId);
        if (mine != _oldEntity->Messages.end()) {
            for (const auto& message : mine->second) {
                messages.push_back(message.Clone());
            }
        }
        messages.push_back(
            {std::to_string(emotionNumber), Scripts::Common::Shell::LocalDateTime::Now().ToText()});
        // The baseline stays: the own stamp shows when the snapshot with it arrives.
        _model.UpdateMessage(_matchId, _myId, messages);
    }
    // Published for a full list too, although nothing was written, so the open button goes away
    // either way.
    PublishCanSend(false);
}

void EmotionChatViewModel::ResetCanSendEmotion() {
    PublishCanSend(!IsOwnListFull());
}

// Stores the value before publishing, so a subscriber that calls CanSend() in its handler sees the
// new one.
void EmotionChatViewModel::PublishCanSend(bool canSend) {
    _canSend = canSend;
    _canSendEmotion.OnNext(canSend);
}

void EmotionChatViewModel::Dispose() {
    _model.Dispose();
    _compositeDisposable.Dispose();
}

}  // namespace Whitmoor::Scripts::Match::EmotionChat
