/*
 * Fills a pop-up with three choices and shows it. Each button's callback records the answer in the
 * manager and hides the pop-up, and only the review button goes on to the platform's review
 * service.
 */
#include "Scripts/Common/StoreReview/StoreReviewPrompt.h"

#include "Platform/Services/IStoreReviewService.h"
#include "Scripts/Common/StoreReview/StoreReviewManager.h"
#include "Scripts/Common/UI/PopUpCanvas.h"

namespace Whitmoor::Scripts::Common::StoreReview {

void StoreReviewPrompt::Show(UI::PopUpCanvas& popUp, StoreReviewManager& manager,
                             Platform::Services::IStoreReviewService& review,
                             const std::function<std::string(const std::string&)>& localize) {
    // The callbacks run after Show has returned, so they capture plain pointers to the caller's
    // objects. The texts are localized right away, so localize itself isn't kept.
    auto* canvas = &popUp;
    auto* state = &manager;
    auto* service = &review;
    popUp.SetTitleBodyActions(localize(TitleTerm), localize(BodyTerm),
                              UI::PopUpAction(localize(ReviewTerm),
                                              [canvas, state, service] {
                                                  // Stored before the flow is requested, so the prompt
                                                  // counts as answered even if the request fails and
                                                  // nothing is launched.
                                                  state->SetReviewed();
                                                  canvas->Hide();
                                                  if (service->RequestReviewFlow()) {
                                                      service->LaunchReviewFlow();
                                                  }
                                              }),
                              UI::PopUpAction(localize(DenyTerm),
                                              [canvas, state] {
                                                  state->SetReviewed();
                                                  canvas->Hide();
                                              }),
                              UI::PopUpAction(localize(LaterTerm), [canvas, state] {
                                  // Leaves IsReviewed alone, so the prompt can return after four
                                  // more wins.
                                  state->ResetWinCount();
                                  canvas->Hide();
                              }));
    popUp.Show();
}

}  // namespace Whitmoor::Scripts::Common::StoreReview
