#pragma once
// A match against AI seats, held in memory; every move is reflected straight back to the one
// listener and the local player's final vote computes the result on the device. Main thread.
#include <functional>
#include <string>

#include "Scripts/Match/Models/IMatchModel.h"
#include "Scripts/Match/Models/LocalListener.h"
#include "Scripts/Title/Common/Rules.h"

namespace Whitmoor::Scripts::Match::Models {

class SoloMatchModel : public IMatchModel {
public:
    static inline const std::string EndedMatchesCollectionName = "endedMatches";
    // The ended record is stored best-effort: the first try and up to four repeats.
    static constexpr int StoreAttempts = 5;

    SoloMatchModel(const std::string& playerId, const std::string& playerName, int numPlayers,
                   const std::string& difficulty, Title::Common::Rules::MapType mapType);
    // One attempt to store the ended record per subscription.
    using StoreEndedMatch =
        std::function<Platform::Rx::Observable<Entities::MatchEntity>(const Entities::MatchEntity&)>;

    // Starts from a given record (tests, a fixed seed); the ended record goes to "endedMatches"
    // unless another store is given.
    explicit SoloMatchModel(Entities::MatchEntity initializedMatch, StoreEndedMatch storeEndedMatch = {});
    ~SoloMatchModel() override;

    Platform::Rx::Observable<Entities::MatchEntity> ListenMatch(const std::string& matchId) override;
    Platform::Rx::Observable<Entities::MatchEntity> UpdateMatch(
        const Entities::MatchEntity& matchEntity) override;
    void Dispose() override;

    // Ends the match with the local player's vote: stores the result without waiting and
    // delivers it at once. The store's attempts go on after the model is disposed.
    void FinalSoloVote(const Entities::MatchEntity& matchEntity, const std::string& voterId,
                       const std::string& votedId);
    // Changes and returns match; an id that is not a seat throws.
    static Entities::MatchEntity ResultSoloProcess(Entities::MatchEntity match, const std::string& voterId,
                                                   const std::string& votedId);

    const Entities::MatchEntity& InitializedMatch() const { return _initializedMatch; }

private:
    Entities::MatchEntity _initializedMatch;
    StoreEndedMatch _storeEndedMatch;
    LocalListener _listener;
};

}  // namespace Whitmoor::Scripts::Match::Models
