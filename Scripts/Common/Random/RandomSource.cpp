#include <chrono>
#include <random>
#include <stdexcept>

#include "Scripts/Common/Random/IRandomSource.h"

namespace Whitmoor::Scripts::Common::Random {
namespace {

// mt19937_64 with our own range reduction: std::uniform_int_distribution differs between
// standard libraries, and seeded draws must be the same everywhere.
class Mt19937Source final : public IRandomSource {
public:
    explicit Mt19937Source(std::uint64_t seed) : _engine(seed) {}

    int Range(int minInclusive, int maxExclusive) override {
        if (minInclusive >= maxExclusive) {
            throw std::out_of_range("empty random range");
        }
        const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
        // Rejection sampling keeps every value equally likely.
        const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
        std::uint64_t draw;
        do {
            draw = _engine();
        } while (draw >= limit);
        return static_cast<int>(minInclusive + static_cast<std::int64_t>(draw % span));
    }

    int NextNonNegative() override { return Range(0, 0x7fffffff); }

private:
    std::mt19937_64 _engine;
};

}  // namespace

std::unique_ptr<IRandomSource> MakeClockSeededRandom() {
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return std::make_unique<Mt19937Source>(static_cast<std::uint64_t>(now));
}

std::unique_ptr<IRandomSource> MakeSeededRandom(std::uint64_t seed) { return std::make_unique<Mt19937Source>(seed); }

}  // namespace Whitmoor::Scripts::Common::Random
