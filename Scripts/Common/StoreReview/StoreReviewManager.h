#pragma once
// The store-review rule: wins are counted, and from the fourth counted win on (until the player
// reviews or declines) the result screen asks for a review instead of leaving. The state is read
// from the stored preferences when made and written back after every change. Main thread only.

#include "Scripts/Common/Shell/StoreReviewEntity.h"

namespace Whitmoor::Scripts::Common::Shell {
class UserPreferences;
}  // namespace Whitmoor::Scripts::Common::Shell

namespace Whitmoor::Scripts::Common::StoreReview {

class StoreReviewManager {
public:
    static constexpr int _popupWinCount = 3;

    // The process-wide preferences when null; they must outlive the manager.
    explicit StoreReviewManager(Shell::UserPreferences* preferences = nullptr);

    bool ShouldShowPopUp() const { return !_entity.IsReviewed && _entity.TotalWin > _popupWinCount; }
    void IncrementWinCount();
    void ResetWinCount();
    void SetReviewed();

    const Shell::StoreReviewEntity& Entity() const { return _entity; }

private:
    void Store();

    Shell::UserPreferences* _preferences;
    Shell::StoreReviewEntity _entity;
};

}  // namespace Whitmoor::Scripts::Common::StoreReview
