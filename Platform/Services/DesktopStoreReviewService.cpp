/*
 * Launching hands the stored address to the injected opener; RequestReviewFlow returns false for
 * an empty address, so callers ask it first.
 */
#include "Platform/Services/DesktopStoreReviewService.h"

#include <utility>

#include "Platform/Services/IUrlOpener.h"

namespace Whitmoor::Platform::Services {

DesktopStoreReviewService::DesktopStoreReviewService(IUrlOpener& opener, std::string projectUrl)
    : _opener(opener), _projectUrl(std::move(projectUrl)) {}

void DesktopStoreReviewService::LaunchReviewFlow() {
    _opener.OpenUrl(_projectUrl);
}

}  // namespace Whitmoor::Platform::Services
