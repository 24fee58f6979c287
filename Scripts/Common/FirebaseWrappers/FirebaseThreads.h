#pragma once
// Where the wrappers deliver: document results on the main thread, function and remote-parameter
// results on a worker thread. The main thread is the engine's main-thread scheduler unless the
// headless mode or a test puts another one in its place (before the first operation).

#include "Platform/Rx/IScheduler.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

class FirebaseThreads {
public:
    static Platform::Rx::IScheduler& MainThread();
    static Platform::Rx::IScheduler& Worker();
    // Null restores the default. The scheduler must outlive every operation using it.
    static void SetMainThread(Platform::Rx::IScheduler* scheduler);
};

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
