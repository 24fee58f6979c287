#pragma once
// A jump from where the target is to an end point: the ease moves it along the way while it rises
// `jumpPower` above the straight path and lands, `numJumps` times (parabolic arcs on Y).

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "Platform/Tween/Interpolation.h"
#include "Platform/Tween/Tween.h"

namespace Whitmoor::Platform::Tween {

template <class V>
class JumpTween final : public TweenOf<JumpTween<V>> {
public:
    using Getter = std::function<V()>;
    using Setter = std::function<void(const V&)>;

    static std::shared_ptr<JumpTween> Create(Getter getter, Setter setter, V end, float jumpPower,
                                             int numJumps, float duration) {
        return std::shared_ptr<JumpTween>(
            new JumpTween(std::move(getter), std::move(setter), end, jumpPower, numJumps, duration));
    }

private:
    JumpTween(Getter getter, Setter setter, V end, float jumpPower, int numJumps, float duration)
        : TweenOf<JumpTween<V>>(duration),
          _getter(std::move(getter)),
          _setter(std::move(setter)),
          _end(end),
          _jumpPower(jumpPower),
          _numJumps(std::max(1, numJumps)) {}

    void OnStart() override { _start = _getter(); }

    void Apply(float linear, float eased) override {
        V value = Lerp(_start, _end, eased);
        // Each jump takes an equal share of the time; the arc is 0 at both ends of each.
        const double phase = static_cast<double>(linear) * _numJumps;
        const double within = linear >= 1 ? 0.0 : phase - std::floor(phase);
        value.y += static_cast<float>(_jumpPower * 4 * within * (1 - within));
        if (this->_snapping) {
            value = Snap(value);
        }
        _setter(value);
    }

    Getter _getter;
    Setter _setter;
    V _start{};
    V _end;
    float _jumpPower;
    int _numJumps;
};

}  // namespace Whitmoor::Platform::Tween
