/*
 * Set, Clear and DisposeState swap the held disposable out under the mutex and dispose it after
 * unlocking, so its callback may call back into this object without deadlock. Copies share one
 * State and so act on the same slot.
 */
#include "Platform/Rx/SerialDisposable.h"

#include <utility>

namespace Whitmoor::Platform::Rx {

SerialDisposable::SerialDisposable() : _state(std::make_shared<State>()) {}

void SerialDisposable::Set(const Disposable& disposable) const {
    Disposable previous;
    bool disposed = false;
    {
        std::lock_guard lock(_state->mutex);
        disposed = _state->disposed;
        if (!disposed) {
            previous = std::exchange(_state->current, disposable);
        }
    }
    if (disposed) {
        // Storing it would leak it, since a second Dispose returns early and never looks at the
        // slot.
        disposable.Dispose();
    } else {
        previous.Dispose();
    }
}

void SerialDisposable::Clear() const {
    Disposable previous;
    {
        std::lock_guard lock(_state->mutex);
        previous = std::exchange(_state->current, Disposable());
    }
    previous.Dispose();
}

void SerialDisposable::DisposeState(State& state) {
    Disposable previous;
    {
        std::lock_guard lock(state.mutex);
        if (state.disposed) {
            return;
        }
        state.disposed = true;
        previous = std::exchange(state.current, Disposable());
    }
    previous.Dispose();
}

void SerialDisposable::Dispose() const {
    DisposeState(*_state);
}

bool SerialDisposable::IsDisposed() const {
    std::lock_guard lock(_state->mutex);
    return _state->disposed;
}

Disposable SerialDisposable::AsDisposable() const {
    // Captures the shared state rather than this, so the handle still works after the
    // SerialDisposable is gone.
    return Disposable([state = _state] { DisposeState(*state); });
}

}  // namespace Whitmoor::Platform::Rx
