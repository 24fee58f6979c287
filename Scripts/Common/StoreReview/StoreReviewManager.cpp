/*
 * Keeps the review state in memory and writes the whole entity back to the preferences after each
 * change.
 */
#include "Scripts/Common/StoreReview/StoreReviewManager.h"

#include "Scripts/Common/Shell/UserPreferences.h"

namespace Whitmoor::Scripts::Common::StoreReview {

// _preferences is declared before _entity and so is set first; the read of the stored state
// depends on that order.
StoreReviewManager::StoreReviewManager(Shell::UserPreferences* preferences)
    : _preferences(preferences != nullptr ? preferences : &Shell::UserPreferences::Instance()),
      _entity(_preferences->GetStoreReview()) {}

void StoreReviewManager::IncrementWinCount() {
    ++_entity.TotalWin;
    Store();
}

void StoreReviewManager::ResetWinCount() {
    _entity.TotalWin = 0;
    Store();
}

void StoreReviewManager::SetReviewed() {
    _entity.IsReviewed = true;
    Store();
}

void StoreReviewManager::Store() {
    _preferences->SetStoreReview(_entity);
}

}  // namespace Whitmoor::Scripts::Common::StoreReview
