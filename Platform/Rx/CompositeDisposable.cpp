/*
 * Keeps a list of handles and a disposed flag in one mutex-guarded state, shared by copies of the
 * group and by the handles made from it. Handles are moved out under the lock and disposed after
 * it is released.
 */
#include "Platform/Rx/CompositeDisposable.h"

#include <algorithm>
#include <utility>

namespace Whitmoor::Platform::Rx {

CompositeDisposable::CompositeDisposable() : _state(std::make_shared<State>()) {}

void CompositeDisposable::Add(const Disposable& disposable) const {
    {
        std::lock_guard lock(_state->mutex);
        if (!_state->disposed) {
            // Handles that are already disposed would only pile up in long-lived groups.
            std::erase_if(_state->items, [](const Disposable& d) { return d.IsDisposed(); });
            _state->items.push_back(disposable);
            return;
        }
    }
    // Reached only for a disposed group, with the lock released, since the action may call back
    // into this group.
    disposable.Dispose();
}

void CompositeDisposable::Remove(const Disposable& disposable) const {
    std::lock_guard lock(_state->mutex);
    auto it = std::find(_state->items.begin(), _state->items.end(), disposable);
    if (it != _state->items.end()) {
        _state->items.erase(it);
    }
}

void CompositeDisposable::Clear() const {
    std::vector<Disposable> items;
    {
        std::lock_guard lock(_state->mutex);
        items.swap(_state->items);
    }
    // Outside the lock: a disposal may well add to or dispose this same group.
    for (const auto& item : items) {
        item.Dispose();
    }
}

void CompositeDisposable::DisposeState(State& state) {
    std::vector<Disposable> items;
    {
        std::lock_guard lock(state.mutex);
        if (state.disposed) {
            return;
        }
        // The flag and the swap share one lock, so a concurrent Add either lands in the swapped
        // list or sees the flag and disposes its handle itself.
        state.disposed = true;
        items.swap(state.items);
    }
    for (const auto& item : items) {
        item.Dispose();
    }
}

void CompositeDisposable::Dispose() const {
    DisposeState(*_state);
}

bool CompositeDisposable::IsDisposed() const {
    std::lock_guard lock(_state->mutex);
    return _state->disposed;
}

std::size_t CompositeDisposable::Count() const {
    std::lock_guard lock(_state->mutex);
    return _state->items.size();
}

Disposable CompositeDisposable::AsDisposable() const {
    // Holding the state keeps this handle working after the group object is gone.
    return Disposable([state = _state] { DisposeState(*state); });
}

}  // namespace Whitmoor::Platform::Rx
