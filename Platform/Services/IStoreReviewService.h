#pragma once
// The platform's in-app review: first ask for the review information, then, when that succeeded,
// launch the review. Main thread.

namespace Whitmoor::Platform::Services {

class IStoreReviewService {
public:
    virtual ~IStoreReviewService() = default;
    // False when no review can be offered now.
    virtual bool RequestReviewFlow() = 0;
    virtual void LaunchReviewFlow() = 0;
};

}  // namespace Whitmoor::Platform::Services
