/*
 * Pins the match constants and the small functions that choose among them: token timing, emoji
 * availability, the tokens' starting place and the camera positions. The board-dependent checks
 * run over the boards from AllBoards, while the rejected extents are built by hand with MakeTiles.
 * The tests call static members directly and keep no state between them.
 */
#include "Scripts/Match/Common/Constants.h"

#include <map>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "Scripts/Common/WhitmoorException.h"
#include "Tests/Scripts/Match/Common/Boards.h"

namespace glm {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the vector
// type's own namespace. Elsewhere, failed vector comparisons would lose this readable form.
inline void PrintTo(const vec3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

}  // namespace glm

namespace Whitmoor::Tests {
namespace {

using MatchConstants = Scripts::Match::Common::Constants;
using MatchType = Scripts::Common::Constants::MatchType;
using Scripts::Common::WhitmoorException;

TEST(MatchConstantsTest, OnlyReplaysMoveTokensFaster) {
    EXPECT_FLOAT_EQ(MatchConstants::GetMoveTokenDuration(MatchType::Replay), 0.25f);
    for (const auto type : {MatchType::Rank, MatchType::Room, MatchType::Solo, MatchType::Tutorial}) {
        EXPECT_FLOAT_EQ(MatchConstants::GetMoveTokenDuration(type), 1.0f);
    }
}

TEST(MatchConstantsTest, EmojiOnlyOnlineAndWhenAskedFor) {
    for (const auto type : {MatchType::Rank, MatchType::Room}) {
        EXPECT_TRUE(MatchConstants::IsActiveEmoji(type, true));
        EXPECT_FALSE(MatchConstants::IsActiveEmoji(type, false));
    }
    for (const auto type : {MatchType::Solo, MatchType::Tutorial, MatchType::Replay}) {
        EXPECT_FALSE(MatchConstants::IsActiveEmoji(type, true));
    }
}

TEST(MatchConstantsTest, TokenStartIsOffEveryBoard) {
    // A start that shared a position with a real tile would make a waiting token look placed, so
    // it is compared with each tile of each board.
    for (const auto& board : AllBoards()) {
        for (const auto& tile : board.Tiles) {
            EXPECT_FALSE(tile.Position.IsSamePosition(MatchConstants::TokenInitialPosition)) << board.Map;
        }
    }
    EXPECT_EQ(MatchConstants::TokenInitialPosition.GetWorldPosition(), (glm::vec3{-6, 0, 3}));
}

TEST(MatchConstantsTest, MiddayCameraFollowsEachBoardsExtent) {
    struct Expected {
        glm::vec3 Phone;
        glm::vec3 Tablet;
    };
    const Expected small{MatchConstants::CameraPos4X3, MatchConstants::tabletCameraPos4X3};
    const Expected deep{MatchConstants::CameraPos5X4, MatchConstants::tabletCameraPos5X4};
    const Expected wide{MatchConstants::CameraPos6X3, MatchConstants::tabletCameraPos6X3};
    // Keyed by map name and read with at(), so a board added to AllBoards without an entry here
    // throws instead of going unchecked.
    const std::map<std::string, Expected> byMap{{"4A", small}, {"5A", small}, {"6A", deep}, {"6B", deep},
                                                {"6C", deep},  {"6D", wide},  {"6E", wide}, {"6F", wide}};
    for (const auto& board : AllBoards()) {
        const auto& expected = byMap.at(board.Map);
        EXPECT_EQ(MatchConstants::GetMiddayCameraPosition(board.Tiles, false), expected.Phone) << board.Map;
        EXPECT_EQ(MatchConstants::GetMiddayCameraPosition(board.Tiles, true), expected.Tablet) << board.Map;
    }
    // The loop compares the constants with themselves and would still pass if their numbers
    // changed. These literals fix two of them by value.
    EXPECT_EQ(MatchConstants::CameraPos4X3, (glm::vec3{-1.8f, 4.85f, -5.3f}));
    EXPECT_EQ(MatchConstants::tabletCameraPos6X3, (glm::vec3{0.4f, 8.6f, -7.5f}));
}

TEST(MatchConstantsTest, MiddayCameraRejectsOtherExtents) {
    // Both limits are judged together: x 4 and z 2 each occur on real boards, but never as a pair,
    // so {4, 2} is refused. An empty list is refused too, reported with both maxima at 0.
    const std::pair<std::vector<Scripts::Match::Entities::TileEntity>, const char*> cases[] = {
        {MakeTiles({{0, 0}, {4, 2}}), "Invalid map size: maxPosX: 4, maxPosZ: 2"},
        {MakeTiles({{3, 3}}), "Invalid map size: maxPosX: 3, maxPosZ: 3"},
        {{}, "Invalid map size: maxPosX: 0, maxPosZ: 0"},
    };
    for (const auto& [tiles, message] : cases) {
        try {
            MatchConstants::GetMiddayCameraPosition(tiles, false);
            // Reached only when no exception came. It records the failure without ending the test,
            // so the remaining cases still run.
            ADD_FAILURE() << "expected: " << message;
        } catch (const WhitmoorException& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

TEST(MatchConstantsTest, TokenCameraLooksAtTheTokenFromAboveAndBehind) {
    // For a token at (2, 0, 1) the camera keeps x at 2, rises 0.9 and stands 1.25 back along z, as
    // 1 - 1.25 = -0.25.
    const auto position = MatchConstants::GetTokenCameraPosition({2, 0, 1});
    EXPECT_FLOAT_EQ(position.x, 2);
    EXPECT_FLOAT_EQ(position.y, 0.9f);
    EXPECT_FLOAT_EQ(position.z, -0.25f);
}

}  // namespace
}  // namespace Whitmoor::Tests
