#pragma once
// The pop-up that asks for a review: review (marks reviewed, then runs the platform's review
// flow), no thanks (marks reviewed) and later (counts the wins again from 0). Each hides the
// pop-up; none continues what the player was doing. Main thread only.

#include <functional>
#include <string>

namespace Whitmoor::Platform::Services {
class IStoreReviewService;
}  // namespace Whitmoor::Platform::Services

namespace Whitmoor::Scripts::Common::UI {
class PopUpCanvas;
}  // namespace Whitmoor::Scripts::Common::UI

namespace Whitmoor::Scripts::Common::StoreReview {

class StoreReviewManager;

struct StoreReviewPrompt {
    static constexpr const char* TitleTerm = "Common/StoreReviewTitle";
    static constexpr const char* BodyTerm = "Common/StoreReviewBody";
    static constexpr const char* ReviewTerm = "Common/StoreReviewReviewButton";
    static constexpr const char* DenyTerm = "Common/StoreReviewDenyButton";
    static constexpr const char* LaterTerm = "Common/StoreReviewLaterButton";

    // Fills and shows the pop-up; the manager and the service must outlive it.
    static void Show(UI::PopUpCanvas& popUp, StoreReviewManager& manager,
                     Platform::Services::IStoreReviewService& review,
                     const std::function<std::string(const std::string&)>& localize);
};

}  // namespace Whitmoor::Scripts::Common::StoreReview
