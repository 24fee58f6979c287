/*
 * Checks the option lists that Rules offers for player count, vote time and map, order included,
 * and the error for a player count that has no maps.
 */
#include "Scripts/Title/Common/Rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Scripts/Common/WhitmoorException.h"

namespace Whitmoor::Tests {
namespace {

using Scripts::Common::WhitmoorException;
using Scripts::Title::Common::Rules;
using ::testing::ElementsAre;

TEST(RulesTest, OptionListsInTheirShownOrder) {
    EXPECT_THAT(Rules::GetNumPlayersOptions(), ElementsAre("6", "5", "4"));
    EXPECT_THAT(Rules::GetProvisionalVoteTimeOptions(), ElementsAre("15", "60"));
    EXPECT_THAT(Rules::GetMapOptions(4), ElementsAre("4A"));
    EXPECT_THAT(Rules::GetMapOptions(5), ElementsAre("5A"));
    EXPECT_THAT(Rules::GetMapOptions(6), ElementsAre("6A", "6B", "6C", "6D", "6E", "6F"));
}

TEST(RulesTest, MapOptionsRejectOtherPlayerCounts) {
    for (const int count : {3, 7, 0, -4}) {
        // EXPECT_THROW would not look at the text, so the catch compares the whole message;
        // ADD_FAILURE records a count that did not throw and lets the loop go on.
        try {
            Rules::GetMapOptions(count);
            ADD_FAILURE() << count << " players must fail";
        } catch (const WhitmoorException& error) {
            EXPECT_EQ(std::string(error.what()),
                      "playerNum must be 6 or 5 or 4. playerNum: " + std::to_string(count));
        }
    }
}

}  // namespace
}  // namespace Whitmoor::Tests
