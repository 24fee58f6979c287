#pragma once
// The desktop has no store dialog: the review opens the project's page in the browser. Main
// thread.

#include <string>

#include "Platform/Services/IStoreReviewService.h"

namespace Whitmoor::Platform::Services {

class IUrlOpener;

class DesktopStoreReviewService final : public IStoreReviewService {
public:
    // The opener must outlive the service.
    DesktopStoreReviewService(IUrlOpener& opener, std::string projectUrl);

    bool RequestReviewFlow() override { return !_projectUrl.empty(); }
    void LaunchReviewFlow() override;

private:
    IUrlOpener& _opener;
    std::string _projectUrl;
};

}  // namespace Whitmoor::Platform::Services
