/*
 * Turns eased progress into a whole number and passes it on as text when it differs from the last
 * one shown.
 */
#include "Platform/Tween/NumberCountTween.h"

#include <cmath>
#include <utility>

namespace Whitmoor::Platform::Tween {

std::shared_ptr<NumberCountTween> NumberCountTween::Create(long long from, long long to, Setter setter,
                                                           float duration, Formatter formatter) {
    return std::shared_ptr<NumberCountTween>(
        new NumberCountTween(from, to, std::move(setter), duration, std::move(formatter)));
}

NumberCountTween::NumberCountTween(long long from, long long to, Setter setter, float duration,
                                   Formatter formatter)
    : TweenOf<NumberCountTween>(duration),
      _from(from),
      _to(to),
      _setter(std::move(setter)),
      _formatter(std::move(formatter)) {}

void NumberCountTween::Apply(float, float eased) {
    const double exact =
        static_cast<double>(_from) + static_cast<double>(_to - _from) * static_cast<double>(eased);
    // Rounds to the nearest number: from 0 to 10 at eased 0.26, 2.6 shows as 3. A Back ease can
    // run past _to and return.
    const long long value = std::llround(exact);
    // _shown starts empty, so the first value goes out even when it equals _from.
    if (_shown == value) {
        return;
    }
    _shown = value;
    _setter(_formatter ? _formatter(value) : std::to_string(value));
}

}  // namespace Whitmoor::Platform::Tween
