#pragma once
// Every random draw of the game goes through this, so tests and tools can pass a seed and replay
// the same draws. Integer draws include the lower bound and exclude the upper one.
#include <cstdint>
#include <memory>

namespace Whitmoor::Scripts::Common::Random {

class IRandomSource {
public:
    virtual ~IRandomSource() = default;
    // Uniform in [minInclusive, maxExclusive); requires minInclusive < maxExclusive.
    virtual int Range(int minInclusive, int maxExclusive) = 0;
    // Uniform in [0, 2^31 - 1).
    virtual int NextNonNegative() = 0;
};

// A generator seeded from the clock: what every decision uses unless a seed is given.
std::unique_ptr<IRandomSource> MakeClockSeededRandom();
// A generator whose draws depend only on the seed.
std::unique_ptr<IRandomSource> MakeSeededRandom(std::uint64_t seed);

}  // namespace Whitmoor::Scripts::Common::Random
