/*
 * Hands the replay folder on to the replay model, which then does the saving.
 */
#include "Scripts/Match/Result/MatchResultViewModel.h"

#include <utility>

namespace Whitmoor::Scripts::Match::Result {

MatchResultViewModel::MatchResultViewModel(std::filesystem::path replayFolder)
    : _replayMatchModel(std::move(replayFolder)) {}

}  // namespace Whitmoor::Scripts::Match::Result
