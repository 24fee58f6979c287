#pragma once
// Counts a whole number from one value to another over the duration and shows it through a text
// setter (a score or rank points running up). The setter hears each new number once.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Tween/Tween.h"

namespace Whitmoor::Platform::Tween {

class NumberCountTween final : public TweenOf<NumberCountTween> {
public:
    using Setter = std::function<void(const std::string&)>;
    using Formatter = std::function<std::string(long long)>;

    // Without a formatter the number is written in decimal.
    static std::shared_ptr<NumberCountTween> Create(long long from, long long to, Setter setter,
                                                    float duration, Formatter formatter = nullptr);

private:
    NumberCountTween(long long from, long long to, Setter setter, float duration, Formatter formatter);
    void Apply(float linear, float eased) override;

    long long _from;
    long long _to;
    Setter _setter;
    Formatter _formatter;
    std::optional<long long> _shown;
};

}  // namespace Whitmoor::Platform::Tween
