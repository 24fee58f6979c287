#include "Platform/Rx/Disposable.h"

#include <utility>

namespace Whitmoor::Platform::Rx {

Disposable::Disposable(std::function<void()> onDispose) : _state(std::make_shared<State>()) {
    _state->action = std::move(onDispose);
}

void Disposable::Dispose() const {
    if (!_state || _state->disposed.exchange(true)) {
        return;
    }
    // Only the first disposer gets here, so the action is read by one thread; moving it out also
    // releases whatever it captured.
    auto action = std::move(_state->action);
    _state->action = nullptr;
    if (action) {
        action();
    }
}

bool Disposable::IsDisposed() const {
    return !_state || _state->disposed.load();
}

}  // namespace Whitmoor::Platform::Rx
