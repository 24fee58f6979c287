#pragma once
// The contract between the match scene and whatever holds the match: a stream of records and a way
// to hand back the next record. The scene never keeps the match itself. Main thread.
#include <string>

#include "Platform/Rx/Observable.h"
#include "Scripts/Match/Entities/MatchEntity.h"

namespace Whitmoor::Scripts::Match::Models {

class IMatchModel {
public:
    virtual ~IMatchModel() = default;

    // The current record first, then each new record once, in the order they arise.
    virtual Platform::Rx::Observable<Entities::MatchEntity> ListenMatch(const std::string& matchId) = 0;
    // Stores a complete new record and publishes it through ListenMatch; what this sequence itself
    // emits is not used, an error on it is a failed move.
    virtual Platform::Rx::Observable<Entities::MatchEntity> UpdateMatch(
        const Entities::MatchEntity& matchEntity) = 0;
    // Ends the model: nothing more is delivered.
    virtual void Dispose() = 0;
};

}  // namespace Whitmoor::Scripts::Match::Models
