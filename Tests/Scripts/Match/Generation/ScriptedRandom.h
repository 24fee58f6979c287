#pragma once
// A random source that hands out scripted values and records every draw, so tests can pin the
// exact order and bounds of the draws a piece of code makes.
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Scripts/Common/Random/IRandomSource.h"

namespace Whitmoor::Tests {

class ScriptedRandom final : public Scripts::Common::Random::IRandomSource {
public:
    explicit ScriptedRandom(std::vector<int> values, int fallback = 0)
        : _values(values.begin(), values.end()), _fallback(fallback) {}

    int Range(int minInclusive, int maxExclusive) override {
        Calls.push_back(fmt::format("Range({0},{1})", minInclusive, maxExclusive));
        const int value = Next();
        if (value < minInclusive || value >= maxExclusive) {
            throw std::logic_error(fmt::format("scripted {0} is outside {1}", value, Calls.back()));
        }
        return value;
    }

    int NextNonNegative() override {
        Calls.push_back("Next");
        return Next();
    }

    std::vector<std::string> Calls;

private:
    int Next() {
        if (_values.empty()) {
            return _fallback;
        }
        const int value = _values.front();
        _values.pop_front();
        return value;
    }

    std::deque<int> _values;
    int _fallback;
};

}  // namespace Whitmoor::Tests
