/*
 * Drives the tutorial match from a script. A start message on the bus picks a scenario's table,
 * and StartAILoop applies one entry per tick to a clone of _currentMatch and passes it to Publish,
 * which records it and sends it to the listener. Moves of the player go through Publish too, so
 * the next tick builds on them. When the table is used up the loop publishes an end message, and
 * the model's own subscription to that message clears the timer.
 */
#include "Scripts/Match/Models/TutorialMatchModel.h"

#include <cstddef>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "Scripts/Common/Constants.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/Common/LocalMatchGenerator.h"
#include "Scripts/Match/Tutorial/Messages/TutorialEndAIMoveMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialEndAIProvisionalVoteMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialStartAIMoveMessage.h"
#include "Scripts/Match/Tutorial/Messages/TutorialStartAIProvisionalVoteMessage.h"
#include "Scripts/Match/Tutorial/TutorialScenarioManager.h"

namespace Whitmoor::Scripts::Match::Models {

using Entities::MatchEntity;
using Platform::Rx::Disposable;
using Platform::Rx::Observable;
using Platform::Rx::Subscriber;
using Scripts::Common::Constants;
using Scripts::Common::WhitmoorException;
using Scripts::Common::Extensions::GetDescription;
using Tutorial::TutorialScenarioManager;

namespace {

// The scripted entry of the turn player; a script that gives the turn to someone it has no entry
// for is broken.
template <class Table>
const typename Table::value_type::second_type& ForTurnPlayer(const Table& table, const MatchEntity& match,
                                                             int scenario) {
    // The entry is found by whose turn it is, not by its position in the table. A missing one
    // throws inside the tick, before the counter rises or a state is published.
    const auto it = table.find(match.TurnPlayerId);
    if (it == table.end()) {
        throw WhitmoorException(
            fmt::format("No scripted action of {0} in scenario {1}", match.TurnPlayerId, scenario));
    }
    return it->second;
}

}  // namespace

TutorialMatchModel::TutorialMatchModel(Platform::Rx::IScheduler& mainThread,
                                       Platform::Rx::MessageBroker* broker)
    : TutorialMatchModel(Common::LocalMatchGenerator::MakeTutorialMatchEntity(), mainThread, broker) {}

TutorialMatchModel::TutorialMatchModel(MatchEntity initializedMatch, Platform::Rx::IScheduler& mainThread,
                                       Platform::Rx::MessageBroker* broker)
    : _initializedMatch(std::move(initializedMatch)),
      _currentMatch(_initializedMatch),
      _mainThread(mainThread),
      _broker(broker ? *broker : Platform::Rx::MessageBroker::Default()) {
    using namespace Tutorial;
    // These handlers capture this, so the subscriptions are kept in _compositeDisposable for
    // Dispose to cut before the model goes away.
    _compositeDisposable.Add(_broker.Receive<TutorialStartAIMoveMessage>().Subscribe(
        [this](const TutorialStartAIMoveMessage& message) { StartAIMoves(message.Scenario); }));
    _compositeDisposable.Add(_broker.Receive<TutorialStartAIProvisionalVoteMessage>().Subscribe(
        [this](const TutorialStartAIProvisionalVoteMessage& message) {
            StartAIProvisionalVotes(message.Scenario);
        }));
    // The loops report their own end; the model stops them on that report, before anyone else
    // that hears it starts the next step.
    _compositeDisposable.Add(_broker.Receive<TutorialEndAIMoveMessage>().Subscribe(
        [this](const TutorialEndAIMoveMessage&) { _loopDisposable.Clear(); }));
    _compositeDisposable.Add(_broker.Receive<TutorialEndAIProvisionalVoteMessage>().Subscribe(
        [this](const TutorialEndAIProvisionalVoteMessage&) { _loopDisposable.Clear(); }));
}

TutorialMatchModel::~TutorialMatchModel() {
    Dispose();
}

Observable<MatchEntity> TutorialMatchModel::ListenMatch(const std::string&) {
    return _listener.Listen([this] {
        // Reset together with the record handed out, so the loops and the listener start from the
        // same state when the match is listened to again.
        _currentMatch = _initializedMatch;
        return _initializedMatch;
    });
}

Observable<MatchEntity> TutorialMatchModel::UpdateMatch(const MatchEntity& matchEntity) {
    // The work happens on subscription: without one nothing is published, and two subscriptions
    // publish twice. The subscriber itself gets no value, as the new state arrives through
    // ListenMatch. The clone is taken at the call, so later changes to the caller's record do not
    // count. It must be subscribed while the model is alive.
    return Observable<MatchEntity>([this, match = matchEntity.Clone()](const Subscriber<MatchEntity>&) {
        Publish(match.Clone());
        return Disposable();
    });
}

void TutorialMatchModel::Dispose() {
    _listener.Clear();
    // Ends the bus subscriptions, so that no later message can start a loop on this model.
    _compositeDisposable.Dispose();
    // The loops' timers point at this model, so they cannot outlive it.
    _loopDisposable.Dispose();
}

void TutorialMatchModel::FinalVote(const MatchEntity& matchEntity, const std::string& voterId,
                                   const std::string& votedId) {
    // The result is complete before Publish runs, so an unknown voter throws and leaves the
    // current match unchanged.
    Publish(ResultFinalVotes(matchEntity.Clone(), voterId, votedId));
}

MatchEntity TutorialMatchModel::ResultFinalVotes(MatchEntity match, const std::string& voterId,
                                                 const std::string& votedId) {
    match.Phase = GetDescription(Constants::MatchPhase::Result);
    // This generated name serves as the key into Players, so the match must have a seat with that
    // id or at() throws.
    const auto mostVoted = Common::LocalMatchGenerator::AIPlayerName + "1";
    match.MostVotedPlayer = std::make_shared<Entities::MatchPlayerEntity>(match.Players.at(mostVoted));
    // The scripted votes go in first and the player's own vote after them, so the player's vote
    // stands if both use the same id.
    for (const auto& [voter, voted] :
         TutorialScenarioManager::GetAiVotes(TutorialScenarioManager::FinalVoteScenario)) {
        match.FinalVotes.insert_or_assign(voter, Entities::VoteEntity{voter, voted});
    }
    match.FinalVotes.insert_or_assign(voterId, Entities::VoteEntity{voterId, votedId});
    auto detail = std::make_shared<Entities::MatchResultDetailEntity>();
    // Does not depend on votedId. If the player names AI player 2, that vote is recorded, yet AI
    // player 1 is still the most voted and the player still wins.
    detail->IsWin = true;
    match.Players.at(voterId).ResultDetail = std::move(detail);
    return match;
}

void TutorialMatchModel::StartAIMoves(int scenario) {
    // The tick callback keeps this reference for the whole loop, so the table has to outlast it.
    // Its size sets the number of actions.
    const auto& positions = TutorialScenarioManager::GetAiPositions(scenario);
    StartAILoop(
        positions.size(),
        [&positions, scenario](MatchEntity& match) {
            match.PlaceToken(ForTurnPlayer(positions, match, scenario));
        },
        [this, scenario] { _broker.Publish(Tutorial::TutorialEndAIMoveMessage{scenario}); });
}

void TutorialMatchModel::StartAIProvisionalVotes(int scenario) {
    // Held by reference across the ticks like the positions above, with one provisional vote for
    // each entry.
    const auto& votes = TutorialScenarioManager::GetAiVotes(scenario);
    StartAILoop(
        votes.size(),
        [&votes, scenario](MatchEntity& match) {
            match.UpdateProvisionalVote(ForTurnPlayer(votes, match, scenario));
        },
        [this, scenario] { _broker.Publish(Tutorial::TutorialEndAIProvisionalVoteMessage{scenario}); });
}

// Three actions run on ticks 1 to 3, at 2, 4 and 6 seconds, and the end is reported at 8. With no
// actions the first tick already reports the end.
void TutorialMatchModel::StartAILoop(std::size_t actions, std::function<void(MatchEntity&)> act,
                                     std::function<void()> reportEnd) {
    // Shared because the callback is not mutable and may be copied; all copies then count on the
    // same number.
    auto counter = std::make_shared<std::size_t>(0);
    // Moves and provisional votes use this one slot, which is why either end message can clear it.
    _loopDisposable.Set(_mainThread.SchedulePeriodic(
        AITickInterval, AITickInterval,
        [this, actions, act = std::move(act), reportEnd = std::move(reportEnd), counter] {
            if (*counter == actions) {
                // The subscriber to the end message can clear this timer during the call, so
                // nothing captured is used afterwards.
                reportEnd();
                return;
            }
            // Taken anew on each tick, so a move published since the last one is kept. If act
            // throws, _currentMatch is still intact.
            auto match = _currentMatch.Clone();
            act(match);
            // Counted before Publish, because the listener runs inside it and may even dispose of
            // the model; nothing captured is needed after that.
            ++*counter;
            Publish(std::move(match));
        }));
}

void TutorialMatchModel::Publish(MatchEntity match) {
    // Current before delivery, because the listener may answer with a move of its own at once; and
    // the listener gets its own copy, which that answer cannot change under it.
    _currentMatch = match;
    _listener.Send(match);
}

}  // namespace Whitmoor::Scripts::Match::Models
