#include "Scripts/Common/Extensions/IEnumerableExtension.h"

#include <list>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Whitmoor::Tests {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

TEST(WithIndexTest, PairsEachElementWithItsPositionInOrder) {
    const std::list<std::string> names{"a", "b", "c"};
    std::vector<std::pair<std::string, std::size_t>> seen;
    for (const auto& [name, index] : Scripts::Common::Extensions::WithIndex(names)) {
        seen.emplace_back(name, index);
    }
    EXPECT_THAT(seen, ElementsAre(Pair("a", 0u), Pair("b", 1u), Pair("c", 2u)));
}

TEST(WithIndexTest, YieldsReferencesIntoTheRange) {
    std::vector<int> values{1, 2, 3};
    for (auto [value, index] : Tessel::Scripts::Common::Extensions::WithIndex(values)) {
        value += static_cast<int>(index) * 10;
    }
    EXPECT_THAT(values, ElementsAre(1, 12, 23));
}

TEST(WithIndexTest, KeepsATemporaryAliveAndHandlesEmptyRanges) {
    std::vector<std::size_t> indexes;
    for (const auto& [value, index] : Scripts::Common::Extensions::WithIndex(std::vector<int>{7, 8})) {
        EXPECT_EQ(value, index == 0 ? 7 : 8);
        indexes.push_back(index);
    }
    EXPECT_THAT(indexes, ElementsAre(0u, 1u));
    for ([[maybe_unused]] const auto& entry : Scripts::Common::Extensions::WithIndex(std::vector<int>{})) {
        ADD_FAILURE() << "an empty range yields nothing";
    }
}

}  // namespace
}  // namespace Whitmoor::Tests
