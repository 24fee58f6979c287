#pragma once
// The result flow's data side: the replay file an ended online match is saved to. Main thread.

#include <filesystem>

#include "Scripts/Match/Entities/MatchEntity.h"
#include "Scripts/Match/Models/ReplayMatchModel.h"

namespace Whitmoor::Scripts::Match::Result {

class MatchResultViewModel {
public:
    // The replay file lives in `replayFolder` (the working folder when empty).
    explicit MatchResultViewModel(std::filesystem::path replayFolder);

    // Throws what the file write throws.
    void SaveReplay(const Entities::MatchEntity& match) const { _replayMatchModel.SaveMatch(match); }
    const Models::ReplayMatchModel& ReplayModel() const { return _replayMatchModel; }

private:
    Models::ReplayMatchModel _replayMatchModel;
};

}  // namespace Whitmoor::Scripts::Match::Result
