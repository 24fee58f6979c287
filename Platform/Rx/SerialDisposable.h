#pragma once
// Holds at most one disposable: setting a new one disposes the previous (a restarted timer, a
// retried request). Once disposed, anything set is disposed at once. Safe to use from any thread.

#include <memory>
#include <mutex>

#include "Platform/Rx/Disposable.h"

namespace Whitmoor::Platform::Rx {

class SerialDisposable {
public:
    SerialDisposable();

    void Set(const Disposable& disposable) const;
    // Disposes the current one and stays usable (unlike Dispose).
    void Clear() const;
    void Dispose() const;
    bool IsDisposed() const;

    Disposable AsDisposable() const;
    operator Disposable() const { return AsDisposable(); }

private:
    struct State {
        mutable std::mutex mutex;
        Disposable current;
        bool disposed = false;
    };
    static void DisposeState(State& state);
    std::shared_ptr<State> _state;
};

}  // namespace Whitmoor::Platform::Rx
