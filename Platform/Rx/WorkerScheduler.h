#pragma once
// A background thread that runs scheduled work in time order on the real clock: for work that must
// stay off the main thread (file and network waits). Its actions run on that one thread, one at a
// time, so a stream observed on it keeps its order.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "Platform/Rx/Disposable.h"
#include "Platform/Rx/IScheduler.h"
#include "Platform/Rx/RealClock.h"
#include "Platform/Rx/TimerQueue.h"

namespace Whitmoor::Platform::Rx {

class WorkerScheduler : public IScheduler {
public:
    WorkerScheduler();
    // Stops the thread; actions not yet run are dropped.
    ~WorkerScheduler() override;
    WorkerScheduler(const WorkerScheduler&) = delete;
    WorkerScheduler& operator=(const WorkerScheduler&) = delete;

    static WorkerScheduler& Instance();

    const IClock& Clock() const override { return _clock; }
    Disposable Schedule(std::function<void()> action) override;
    Disposable Schedule(Duration delay, std::function<void()> action) override;
    Disposable SchedulePeriodic(Duration initialDelay, Duration period,
                                std::function<void()> action) override;

    // True on the worker's own thread.
    bool IsCurrentThread() const { return std::this_thread::get_id() == _thread.get_id(); }

private:
    Disposable Add(Duration due, Duration period, std::function<void()> action);
    void Run();

    RealClock _clock;
    TimerQueue _queue;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::uint64_t _generation = 0;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace Whitmoor::Platform::Rx
