#pragma once
// Sits between the match controller and the match model: keeps the latest and the previous record,
// turns each new record into one named event stream, and carries the commands that copy the
// latest record, apply one rule and hand the copy to the model. Never changes its own record.
// Main thread: commands are issued there and the models deliver there.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Rx/CompositeDisposable.h"
#include "Platform/Rx/IScheduler.h"
#include "Platform/Rx/MessageBroker.h"
#include "Platform/Rx/Subject.h"
#include "Scripts/Common/Constants.h"
#include "Scripts/Common/Random/IRandomSource.h"
#include "Scripts/Match/AI/IAI.h"
#include "Scripts/Match/Entities/MatchEntity.h"
#include "Scripts/Match/Models/IMatchModel.h"
#include "Scripts/Title/Common/Rules.h"

namespace Whitmoor::Scripts::Match::Models {
class OnlineMatchModel;
class ReplayMatchModel;
class SoloMatchModel;
class TutorialMatchModel;
}  // namespace Whitmoor::Scripts::Match::Models

namespace Whitmoor::Scripts::Match {

// What the view-model needs from its surroundings; the scene passes the engine's, tests their own.
struct MatchViewModelSettings {
    // Term lookup for user-facing texts ("Common/ConnectionFailed").
    std::function<std::string(const std::string&)> Localize;
    // Crash reporting of a failed command; the backend's reporter when empty.
    std::function<void(std::exception_ptr)> ReportError;
    // The user's data folder, where the replay file lives.
    std::filesystem::path ReplayFolder;
    // The scene's main-thread scheduler: where online records are handed on and every timer of
    // the models runs (the tutorial's AI loops). Required; it must outlive the view-model.
    Platform::Rx::IScheduler* MainThread = nullptr;
    // The bus the tutorial's script talks on; the process-wide one when null.
    Platform::Rx::MessageBroker* Broker = nullptr;
    // A solo match's draws (its board, seats and the computer players' choices) from this seed
    // instead of the clock, so a match can be played again.
    std::optional<std::uint64_t> Seed;
};

class MatchViewModel {
public:
    using MatchType = Scripts::Common::Constants::MatchType;
    using MatchPhase = Scripts::Common::Constants::MatchPhase;
    using MatchEntity = Entities::MatchEntity;

    static constexpr int FinalVoteAttempts = 3;
    static inline const std::string ConnectionFailedTerm = "Common/ConnectionFailed";

    // Throws WhitmoorException for an unknown match type or solo difficulty, and
    // std::invalid_argument without a main-thread scheduler.
    MatchViewModel(MatchType matchType, int numPlayers, const std::string& matchId, const std::string& myId,
                   const std::string& myName, const std::string& difficulty,
                   Title::Common::Rules::MapType mapType, MatchViewModelSettings settings = {});
    ~MatchViewModel();
    MatchViewModel(const MatchViewModel&) = delete;
    MatchViewModel& operator=(const MatchViewModel&) = delete;

    Platform::Rx::Subject<MatchEntity> MatchForInitialize;
    Platform::Rx::Subject<MatchEntity> MatchForStartMidday;
    Platform::Rx::Subject<MatchEntity> MatchForProgressMidday;
    Platform::Rx::Subject<MatchEntity> MatchForReplayBackToMiddayFromNight;
    Platform::Rx::Subject<MatchEntity> MatchForStartNight;
    Platform::Rx::Subject<MatchEntity> MatchForProgressProvisionalVote;
    Platform::Rx::Subject<MatchEntity> ReturnMatchForProgressProvisionalVote;
    Platform::Rx::Subject<MatchEntity> MatchForStartFinalVote;
    Platform::Rx::Subject<MatchEntity> ReturnMatchForFinalVote;
    Platform::Rx::Subject<MatchEntity> MatchForResult;
    Platform::Rx::Subject<std::string> ErrorMessage;

    // Queries.
    const MatchEntity& GetLatestMatch() const { return _latestMatch; }
    // The AI that acts for absent players (online) or the computer players (solo); null for a
    // replay, which has none. Throws WhitmoorException for the tutorial.
    AI::IAI* GetAI() const;
    const Entities::TokenEntity& GetTokenEntity(const std::string& playerId) const;
    bool IsMyTurn() const;
    const std::string& GetMyId() const { return _myId; }
    std::vector<std::string> FindVotableIds(const std::string& playerId) const;
    const Scripts::Common::OrderedMap<std::string, Entities::MatchPlayerEntity>& GetPlayers() const;
    MatchPhase GetCurrentPhase() const;
    MatchPhase GetPhase() const { return GetCurrentPhase(); }
    const std::string& GetCurrentTurnPlayerId() const;
    std::vector<Entities::TileEntity> FindMovableTiles() const;
    std::vector<Entities::TileEntity> FindCrimableTiles() const;
    const Entities::MatchPlayerEntity& FindMyPlayer() const;
    const Entities::MatchPlayerEntity& FindJackPlayer() const;
    bool CanChoseTile(const Entities::TileEntity& tile) const;
    bool CanSkipCrime() const;
    MatchType GetMatchType() const { return _matchType; }
    Models::IMatchModel& GetModel() const { return *_model; }

    // Commands.
    void InitializeMatch();
    void ChangeMatchPhase(const MatchEntity& latest, const std::optional<MatchEntity>& previous);
    void UpdateToken(const Entities::PositionEntity& position);
    void CommitCrime(const std::optional<Entities::TileEntity>& tile, bool isForceSkipCrime);
    void UpdateProvisionalVote(const std::string& votedId);
    void UpdateFinalVote(const std::string& voterId, const std::string& votedId);
    void ReplayPrevious();
    void ReplayNext();
    void Dispose();

private:
    void OnMatch(const MatchEntity& match);
    void Update(const MatchEntity& match);
    void HandleError(std::exception_ptr error);

    MatchType _matchType;
    std::string _matchId;
    std::string _myId;
    MatchViewModelSettings _settings;
    Platform::Rx::CompositeDisposable _compositeDisposable;
    Platform::Rx::CompositeDisposable _commandDisposables;
    std::unique_ptr<Models::IMatchModel> _model;
    Models::OnlineMatchModel* _onlineModel = nullptr;
    Models::SoloMatchModel* _soloModel = nullptr;
    Models::ReplayMatchModel* _replayModel = nullptr;
    Models::TutorialMatchModel* _tutorialModel = nullptr;
    MatchEntity _latestMatch;
    MatchEntity _oldMatch;
    bool _isMatchInitialized = false;
    bool _isDisposed = false;
    std::unique_ptr<AI::IAI> _randomAI;
    std::unique_ptr<AI::IAI> _soloAI;
    // Owned here when a seed is given; outlives the AI that draws from it.
    std::unique_ptr<Scripts::Common::Random::IRandomSource> _seededRandom;
};

}  // namespace Whitmoor::Scripts::Match
