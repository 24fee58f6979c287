/*
 * Picks a match model by match type and then runs a loop around it. A token move, crime or
 * provisional vote changes a clone of _latestMatch and goes to the model, and it counts only once
 * the model delivers it back through ListenMatch. OnMatch then shifts the current record to
 * _oldMatch, and ChangeMatchPhase weighs the new phase against the old one to choose which
 * subjects publish. InitializeMatch starts the loop, so listeners belong on the subjects before
 * it; a Result record ends it through Dispose.
 */
#include "Scripts/Match/MatchViewModel.h"

#include <stdexcept>
#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Platform/Backend/CrashReporter.h"
#include "Platform/Rx/Errors.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Common/Extensions/StringToEnumExtensions.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/AI/AIRegistry.h"
#include "Scripts/Match/Common/LocalMatchGenerator.h"
#include "Scripts/Match/Models/OnlineMatchModel.h"
#include "Scripts/Match/Models/ReplayMatchModel.h"
#include "Scripts/Match/Models/SoloMatchModel.h"
#include "Scripts/Match/Models/TutorialMatchModel.h"

namespace Whitmoor::Scripts::Match {

using Entities::MatchEntity;
using Scripts::Common::WhitmoorException;
using Scripts::Common::Extensions::GetDescription;

MatchViewModel::MatchViewModel(MatchType matchType, int numPlayers, const std::string& matchId,
                               const std::string& myId, const std::string& myName,
                               const std::string& difficulty, Title::Common::Rules::MapType mapType,
                               MatchViewModelSettings settings)
    : _matchType(matchType), _matchId(matchId), _myId(myId), _settings(std::move(settings)) {
    // Checked before a model is built, because the tutorial case dereferences this pointer and
    // OnlineMatchModel would quietly fall back to its own default scheduler on null.
    if (_settings.MainThread == nullptr) {
        throw std::invalid_argument("MatchViewModel needs the scene's main-thread scheduler");
    }
    _randomAI = AI::AIRegistry::Create("Easy");
    switch (matchType) {
        case MatchType::Rank:
        case MatchType::Room: {
            auto model = std::make_unique<Models::OnlineMatchModel>(_settings.MainThread);
            // The typed pointer is taken before the move because IMatchModel has no FinalVote. It
            // does not own the model and stays valid while _model holds it; the other cases follow
            // the same pattern.
            _onlineModel = model.get();
            _model = std::move(model);
            break;
        }
        case MatchType::Replay: {
            auto model = std::make_unique<Models::ReplayMatchModel>(_settings.ReplayFolder);
            _replayModel = model.get();
            _model = std::move(model);
            break;
        }
        case MatchType::Solo: {
            // Before the model, so an unknown difficulty fails without building a match.
            std::unique_ptr<Models::SoloMatchModel> model;
            if (_settings.Seed) {
                // The same source goes first to the AI and then to the generator, so swapping
                // these calls could change the match that a given seed yields.
                _seededRandom = Scripts::Common::Random::MakeSeededRandom(*_settings.Seed);
                _soloAI = AI::AIRegistry::Create(difficulty, *_seededRandom);
                model =
                    std::make_unique<Models::SoloMatchModel>(Common::LocalMatchGenerator::MakeSoloMatchEntity(
                        myId, myName, difficulty, numPlayers, mapType, *_seededRandom));
            } else {
                _soloAI = AI::AIRegistry::Create(difficulty);
                model =
                    std::make_unique<Models::SoloMatchModel>(myId, myName, numPlayers, difficulty, mapType);
            }
            _soloModel = model.get();
            _model = std::move(model);
            break;
        }
        case MatchType::Tutorial: {
            // The tutorial record seats the player under a fixed id, whoever is signed in.
            _myId = Common::LocalMatchGenerator::TutorialPlayerId;
            auto model =
                std::make_unique<Models::TutorialMatchModel>(*_settings.MainThread, _settings.Broker);
            _tutorialModel = model.get();
            _model = std::move(model);
            break;
        }
        default:
            throw WhitmoorException(fmt::format("Invalid matchType: {0}", static_cast<int>(matchType)));
    }
}

MatchViewModel::~MatchViewModel() {
    Dispose();
}

// The returned pointer stays owned by the view-model, so callers must not delete it or keep it
// longer than this object.
AI::IAI* MatchViewModel::GetAI() const {
    if (Scripts::Common::Constants::IsOnlineMatchType(_matchType)) {
        return _randomAI.get();
    }
    if (_matchType == MatchType::Solo) {
        return _soloAI.get();
    }
    if (_matchType == MatchType::Replay) {
        return nullptr;
    }
    throw WhitmoorException(fmt::format("Invalid _matchType: {0}", GetDescription(_matchType)));
}

// The reference points into _latestMatch, which OnMatch overwrites. Callers must not hold it past
// the next record; the same goes for the other queries that return references.
const Entities::TokenEntity& MatchViewModel::GetTokenEntity(const std::string& playerId) const {
    return _latestMatch.Tokens.at(playerId);
}

bool MatchViewModel::IsMyTurn() const {
    return _latestMatch.IsMyTurn(_myId);
}

// Everyone except playerId, in the order of the players map: with six players this gives five ids.
// An id that is not in the match excludes nobody.
std::vector<std::string> MatchViewModel::FindVotableIds(const std::string& playerId) const {
    std::vector<std::string> ids;
    for (const auto& [id, player] : _latestMatch.Players) {
        if (id != playerId) {
            ids.push_back(id);
        }
    }
    return ids;
}

const Scripts::Common::OrderedMap<std::string, Entities::MatchPlayerEntity>& MatchViewModel::GetPlayers()
    const {
    return _latestMatch.Players;
}

// The record stores its phase as text, so it is parsed on each call, and text that names no phase
// throws WhitmoorException.
MatchViewModel::MatchPhase MatchViewModel::GetCurrentPhase() const {
    return Scripts::Common::Extensions::GetMatchPhase(_latestMatch.Phase);
}

const std::string& MatchViewModel::GetCurrentTurnPlayerId() const {
    return _latestMatch.TurnPlayerId;
}

std::vector<Entities::TileEntity> MatchViewModel::FindMovableTiles() const {
    return _latestMatch.FindMovableTiles();
}

std::vector<Entities::TileEntity> MatchViewModel::FindCrimableTiles() const {
    return _latestMatch.FindCrimableTiles();
}

const Entities::MatchPlayerEntity& MatchViewModel::FindMyPlayer() const {
    return _latestMatch.Players.at(_myId);
}

// Identities are stored as text, so the enum value is turned into its description before
// comparing. The first match wins, and a record without one throws rather than returning a null.
const Entities::MatchPlayerEntity& MatchViewModel::FindJackPlayer() const {
    const auto jack = GetDescription(Scripts::Common::Constants::IdentityType::Jack);
    for (const auto& [id, player] : _latestMatch.Players) {
        if (player.Identity == jack) {
            return player;
        }
    }
    throw WhitmoorException("There is no Jack");
}

// A tile can be chosen only on the local player's own turn and when it is not already a crime
// tile. By day it must also be free of tokens, which does not test whether it is within reach; by
// night it must be among FindCrimableTiles. Positions are compared, not tile objects.
bool MatchViewModel::CanChoseTile(const Entities::TileEntity& tile) const {
    if (_latestMatch.TurnPlayerId != _myId || tile.IsCrime) {
        return false;
    }
    switch (GetCurrentPhase()) {
        case MatchPhase::Midday:
            for (const auto& [id, token] : _latestMatch.Tokens) {
                if (token.Position.IsSamePosition(tile.Position)) {
                    return false;
                }
            }
            return true;
        case MatchPhase::Night:
            for (const auto& crimable : FindCrimableTiles()) {
                if (crimable.Position.IsSamePosition(tile.Position)) {
                    return true;
                }
            }
            return false;
        default:
            return false;
    }
}

bool MatchViewModel::CanSkipCrime() const {
    return _latestMatch.CanSkipCrime();
}

void MatchViewModel::InitializeMatch() {
    // A model that listens through LocalListener delivers its first record during Subscribe, so
    // MatchForInitialize may fire before this call returns.
    _compositeDisposable.Add(
        _model->ListenMatch(_matchId).Subscribe([this](const MatchEntity& match) { OnMatch(match); }));
}

// The first record goes to MatchForInitialize alone and causes no phase event. A caller that wants
// one for it has to call ChangeMatchPhase itself, with an empty previous record.
void MatchViewModel::OnMatch(const MatchEntity& match) {
    if (!_isMatchInitialized) {
        _latestMatch = match;
        _isMatchInitialized = true;
        MatchForInitialize.OnNext(match);
        return;
    }
    // The old record is moved out before the new one is copied in, so match must not refer to
    // _latestMatch itself.
    _oldMatch = std::move(_latestMatch);
    _latestMatch = match;
    ChangeMatchPhase(_latestMatch, _oldMatch);
}

// Publishes the events for one step between records. OnMatch passes a previous record each time,
// so the branches for a missing one serve direct callers, such as a scene that opens in the middle
// of a match.
void MatchViewModel::ChangeMatchPhase(const MatchEntity& latest, const std::optional<MatchEntity>& previous) {
    // The handlers may run further commands; publish copies that outlive any change of the fields.
    const MatchEntity match = latest;
    // A plain flag and value rather than optional<MatchPhase>: GCC's -O2 flow analysis misreads the latter.
    const bool hasOld = previous.has_value();
    // Midday is just a filler when there is no previous record; the tests below also look at
    // hasOld, so the filler never decides a branch.
    const MatchPhase oldPhase =
        hasOld ? Scripts::Common::Extensions::GetMatchPhase(previous->Phase) : MatchPhase::Midday;
    MatchPhase phase{};
    try {
        phase = Scripts::Common::Extensions::GetMatchPhase(match.Phase);
    } catch (const WhitmoorException&) {
        throw WhitmoorException("Invalid Phase: " + match.Phase);
    }
    switch (phase) {
        case MatchPhase::Midday: {
            // Counts the tokens in the history entry of the current day, and stays 0 while that
            // day has no entry.
            int placed = 0;
            for (const auto& history : match.InvestigationHistories) {
                if (history.Day == match.Day) {
                    placed = static_cast<int>(history.Tokens.size());
                }
            }
            // With six players: 0 placed after Night starts the day, 5 placed after Night means a
            // step back over the night, and 2 placed is ordinary progress. The order matters,
            // since the last branch would also catch the 5. With 0 placed after a voting phase,
            // nothing is published.
            if (placed == 0 && (!hasOld || oldPhase == MatchPhase::Night)) {
                MatchForStartMidday.OnNext(match);
            } else if (hasOld && placed == match.NumPlayers - 1 && oldPhase == MatchPhase::Night) {
                MatchForReplayBackToMiddayFromNight.OnNext(match);
            } else if (hasOld && placed == 0 && oldPhase == MatchPhase::Midday) {
                MatchForProgressMidday.OnNext(match);
            } else if (placed > 0) {
                MatchForProgressMidday.OnNext(match);
            }
            break;
        }
        case MatchPhase::Night:
            MatchForStartNight.OnNext(match);
            break;
        case MatchPhase::ProvisionalVote:
            // Votes already present without a previous record publish twice, the Return stream
            // first and then the progress stream. With no votes yet, arriving from Night or
            // without a previous record goes out as the start of a midday instead.
            if (!match.ProvisionalVotes.empty()) {
                if (!hasOld) {
                    ReturnMatchForProgressProvisionalVote.OnNext(match);
                }
                MatchForProgressProvisionalVote.OnNext(match);
            } else if (!hasOld || oldPhase == MatchPhase::Night) {
                MatchForStartMidday.OnNext(match);
            } else {
                MatchForProgressProvisionalVote.OnNext(match);
            }
            break;
        case MatchPhase::FinalVote:
            // Solo never reaches the final vote streams: the record is published as a midday start
            // whatever came before.
            if (_matchType == MatchType::Solo) {
                MatchForStartMidday.OnNext(match);
                break;
            }
            if (!hasOld) {
                ReturnMatchForFinalVote.OnNext(match);
            }
            // Tested on each record, so another player's vote publishes this again until the local
            // player's own vote is finished.
            if (!match.IsFinishedFinalVote(_myId)) {
                MatchForStartFinalVote.OnNext(match);
            }
            break;
        case MatchPhase::Result:
            // Published before Dispose, which ends the model and its subscriptions; no later
            // record reaches OnMatch, though the queries still answer from the last one.
            MatchForResult.OnNext(match);
            Dispose();
            break;
    }
}

// The emitted value is ignored because the new record arrives through ListenMatch. Subscribing is
// what triggers the work: with LocalListener::Reflect, OnMatch has already run by the time this
// returns.
void MatchViewModel::Update(const MatchEntity& match) {
    _commandDisposables.Add(_model->UpdateMatch(match).Subscribe(
        [](const MatchEntity&) {}, [this](std::exception_ptr error) { HandleError(error); }));
}

// _latestMatch stays untouched here, so if PlaceToken throws, nothing has been sent and the
// current record still holds.
void MatchViewModel::UpdateToken(const Entities::PositionEntity& position) {
    auto match = _latestMatch.Clone();
    match.PlaceToken(position);
    Update(match);
}

void MatchViewModel::CommitCrime(const std::optional<Entities::TileEntity>& tile, bool isForceSkipCrime) {
    auto match = _latestMatch.Clone();
    match.CommitCrime(tile, isForceSkipCrime);
    Update(match);
}

void MatchViewModel::UpdateProvisionalVote(const std::string& votedId) {
    auto match = _latestMatch.Clone();
    match.UpdateProvisionalVote(votedId);
    Update(match);
}

void MatchViewModel::UpdateFinalVote(const std::string& voterId, const std::string& votedId) {
    switch (_matchType) {
        case MatchType::Rank:
        case MatchType::Room:
            // Sends one vote rather than the whole record, so players voting at the same time do
            // not overwrite each other. Repeating it is harmless, as the same value lands under
            // the same voter, and HandleError hears of a failure only after the attempts run out.
            _commandDisposables.Add(
                _onlineModel->FinalVote(_matchId, voterId, votedId)
                    .Retry(FinalVoteAttempts)
                    .Subscribe([](const bool&) {}, [this](std::exception_ptr error) { HandleError(error); }));
            break;
        case MatchType::Solo:
            _soloModel->FinalSoloVote(_latestMatch, voterId, votedId);
            break;
        case MatchType::Tutorial:
            _tutorialModel->FinalVote(_latestMatch, voterId, votedId);
            break;
        // A replay has no votes to cast, so the call is ignored.
        default:
            break;
    }
}

// Only a replay match sets _replayModel; for other types this and ReplayNext do nothing.
void MatchViewModel::ReplayPrevious() {
    if (_replayModel) {
        _replayModel->ReplayPrevious(_latestMatch);
    }
}

void MatchViewModel::ReplayNext() {
    if (_replayModel) {
        _replayModel->ReplayNext(_latestMatch);
    }
}

void MatchViewModel::Dispose() {
    if (_isDisposed) {
        return;
    }
    // Set before anything is torn down, so a nested call returns at once, as does the destructor's
    // call after a Result record.
    _isDisposed = true;
    if (_model) {
        _model->Dispose();
    }
    _compositeDisposable.Dispose();
    _commandDisposables.Dispose();
}

// ReportError replaces the crash reporter rather than adding to it. The user then gets the
// localized text, or the bare term when no lookup was given.
void MatchViewModel::HandleError(std::exception_ptr error) {
    spdlog::error("A match command failed: {}", Platform::Rx::ErrorMessage(error));
    if (_settings.ReportError) {
        _settings.ReportError(error);
    } else {
        Platform::Backend::CrashReporter::Record(error);
    }
    ErrorMessage.OnNext(_settings.Localize ? _settings.Localize(ConnectionFailedTerm) : ConnectionFailedTerm);
}

}  // namespace Whitmoor::Scripts::Match
