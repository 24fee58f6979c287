/*
 * Holds the latest non-empty client-status snapshot and decides from it whether this client has to
 * move for another player. Snapshots enter through the model subscription, are stored, then
 * published; CheckActForAIPlayer compares the stored one with the match it is given. Online it
 * therefore names nobody until a first snapshot has arrived, while a solo match is decided from
 * the match record alone.
 */
#include "Scripts/Match/ClientStatus/ClientStatusViewModel.h"

#include <utility>

#include "Scripts/Common/Extensions/EnumExtensions.h"

namespace Whitmoor::Scripts::Match::ClientStatus {

using Scripts::Common::Constants;
using Scripts::Common::Extensions::GetDescription;

ClientStatusViewModel::ClientStatusViewModel(std::string matchId, std::string myId,
                                             Constants::MatchType matchType,
                                             Platform::Rx::IScheduler& mainThread)
    : _matchId(std::move(matchId)), _myId(std::move(myId)), _model(mainThread) {
    // Without a subscription _statuses stays empty, which is why CheckActForAIPlayer handles solo
    // before it looks at _statuses.
    if (matchType == Constants::MatchType::Solo) {
        return;
    }
    _compositeDisposable.Add(_model.Listen(_matchId).Subscribe(
        [this](const std::optional<ClientStatusesEntity>& statuses) { OnStatuses(statuses); }));
}

ClientStatusViewModel::~ClientStatusViewModel() {
    // The subscription's callback captures this, so it has to end before the members go away.
    Dispose();
}

void ClientStatusViewModel::OnStatuses(const std::optional<ClientStatusesEntity>& statuses) {
    // An empty snapshot is dropped, so the previous one stays in force.
    if (!statuses || statuses->Players.empty()) {
        return;
    }
    // Stored before publishing, so a subscriber that reads Statuses() from its callback sees the
    // snapshot it was just given.
    _statuses = statuses;
    _clientStatuses.OnNext(*statuses);
}

void ClientStatusViewModel::CheckActForAIPlayer(const Entities::MatchEntity& match) {
    const bool isFinalVote = match.Phase == GetDescription(Constants::MatchPhase::FinalVote);
    if (match.Type == GetDescription(Constants::MatchType::Solo)) {
        // Computer players never vote in a solo match, and an ended match has no turn.
        const bool hasTurn = !isFinalVote && match.Phase != GetDescription(Constants::MatchPhase::Result);
        if (hasTurn && match.TurnPlayerId != _myId) {
            _aiPlayerId.OnNext(match.TurnPlayerId);
        }
        return;
    }
    if (!_statuses) {
        return;
    }
    const auto mine = _statuses->Players.find(_myId);
    // A missing own entry counts as not being the master client.
    if (mine == _statuses->Players.end() || !mine->second.IsMasterClient) {
        return;
    }
    if (isFinalVote) {
        // A player the AI has already voted for is done, so the next one gets its turn.
        for (const auto& [id, status] : _statuses->Players) {
            // With A and B disconnected, in that order, and only A's final vote in, this names B.
            if (status.IsDisconnected && !match.IsFinishedFinalVote(id)) {
                _aiPlayerId.OnNext(id);
                return;
            }
        }
        return;
    }
    if (match.TurnPlayerId == _myId) {
        return;
    }
    const auto turn = _statuses->Players.find(match.TurnPlayerId);
    if (turn != _statuses->Players.end() && turn->second.IsDisconnected) {
        // Nothing remembers that a player was named, so later checks name the same one again until
        // the match or the statuses change.
        _aiPlayerId.OnNext(match.TurnPlayerId);
    }
}

void ClientStatusViewModel::Dispose() {
    _model.Dispose();
    _compositeDisposable.Dispose();
}

}  // namespace Whitmoor::Scripts::Match::ClientStatus
