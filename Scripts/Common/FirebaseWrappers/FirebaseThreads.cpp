/*
 * Chooses the schedulers on which the wrappers deliver results; the main-thread one can be
 * replaced, the worker one cannot.
 */
#include "Scripts/Common/FirebaseWrappers/FirebaseThreads.h"

#include <atomic>

#include "Platform/Rx/MainThreadScheduler.h"
#include "Platform/Rx/WorkerScheduler.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

namespace {
std::atomic<Platform::Rx::IScheduler*> MainOverride{nullptr};
}  // namespace

Platform::Rx::IScheduler& FirebaseThreads::MainThread() {
    auto* scheduler = MainOverride.load();
    return scheduler != nullptr ? *scheduler : Platform::Rx::MainThreadScheduler::Instance();
}

Platform::Rx::IScheduler& FirebaseThreads::Worker() {
    return Platform::Rx::WorkerScheduler::Instance();
}

void FirebaseThreads::SetMainThread(Platform::Rx::IScheduler* scheduler) {
    // The pointer is not owned, so the scheduler must outlive its use here; null brings back the
    // platform's.
    MainOverride = scheduler;
}

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
