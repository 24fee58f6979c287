#pragma once
// A group of disposables released together (a controller's subscriptions, an operator's inner
// subscriptions). Once disposed, anything added is disposed at once. Safe to use from any thread.

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/Rx/Disposable.h"

namespace Whitmoor::Platform::Rx {

class CompositeDisposable {
public:
    CompositeDisposable();

    void Add(const Disposable& disposable) const;
    // Takes a handle out without disposing it (an inner subscription that has ended by itself).
    void Remove(const Disposable& disposable) const;
    // Disposes everything held so far but stays usable for later additions.
    void Clear() const;
    // Disposes everything held and everything added from now on.
    void Dispose() const;
    bool IsDisposed() const;
    std::size_t Count() const;

    // A handle that disposes this group, so a group can sit inside another group.
    Disposable AsDisposable() const;
    operator Disposable() const { return AsDisposable(); }

private:
    struct State {
        mutable std::mutex mutex;
        std::vector<Disposable> items;
        bool disposed = false;
    };
    static void DisposeState(State& state);
    std::shared_ptr<State> _state;
};

}  // namespace Whitmoor::Platform::Rx
