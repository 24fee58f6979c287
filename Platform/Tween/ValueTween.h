#pragma once
// A tween of a float, a vector or a colour toward a target, from the value the getter gives
// when the tween starts (or from a fixed value), absolute or relative to that start.

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "Platform/Tween/Interpolation.h"
#include "Platform/Tween/Tween.h"

namespace Whitmoor::Platform::Tween {

template <class T>
class ValueTween final : public TweenOf<ValueTween<T>> {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    // From the getter's value when the tween starts to `end`.
    static std::shared_ptr<ValueTween> To(Getter getter, Setter setter, T end, float duration) {
        return std::shared_ptr<ValueTween>(
            new ValueTween(std::move(getter), std::move(setter), T{}, end, duration));
    }
    // From `from` to `to`, whatever the target held before.
    static std::shared_ptr<ValueTween> FromTo(T from, T to, Setter setter, float duration) {
        return std::shared_ptr<ValueTween>(new ValueTween(nullptr, std::move(setter), from, to, duration));
    }

    // The end becomes an offset from the start value (a move "by" rather than "to").
    std::shared_ptr<ValueTween> SetRelative(bool relative = true) {
        _relative = relative;
        return this->Me();
    }

private:
    ValueTween(Getter getter, Setter setter, T from, T end, float duration)
        : TweenOf<ValueTween<T>>(duration),
          _getter(std::move(getter)),
          _setter(std::move(setter)),
          _start(from),
          _end(end) {}

    void OnStart() override {
        if (_getter) {
            _start = _getter();
        }
        _target = _relative ? _start + _end : _end;
    }

    void Apply(float, float eased) override {
        T value = Lerp(_start, _target, eased);
        if (this->_snapping) {
            value = Snap(value);
        }
        _setter(value);
    }

    Getter _getter;
    Setter _setter;
    T _start;
    T _end;
    T _target{};
    bool _relative = false;
};

}  // namespace Whitmoor::Platform::Tween
