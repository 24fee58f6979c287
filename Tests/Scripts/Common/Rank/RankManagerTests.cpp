/*
 * Checks the lookup from a rank id to its name and picture. Ids are texts from "0" to "15", shared
 * by the two ladders, and the side chooses the picture.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Engine/App/Application.h"
#include "Scripts/Common/Rank/RankManager.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Scripts::Common::Rank {
namespace {

using SideType = Constants::SideType;

TEST(RankManagerTest, NamesEveryRankOfTheTable) {
    const char* expected[] = {"ROOKIE",     "BRONZE 5",   "BRONZE 4",   "BRONZE 3", "BRONZE 2", "BRONZE 1",
                              "SILVER 3",   "SILVER 2",   "SILVER 1",   "GOLD 3",   "GOLD 2",   "GOLD 1",
                              "PLATINUM 3", "PLATINUM 2", "PLATINUM 1", "LEGEND"};
    // The index doubles as the id, so the order of the expected names matters: id "9" must give
    // expected[9], "GOLD 3".
    for (int i = 0; i < RankManager::NumRanks; ++i) {
        EXPECT_EQ(RankManager::GetRankName(std::to_string(i)), expected[i]) << "rank " << i;
    }
}

TEST(RankManagerTest, RefusesIdsOutsideTheTableComparedAsText) {
    // "16" and "-1" lie just outside the table. "05" and " 5" would pass as 5 if they were parsed
    // as numbers.
    for (const std::string id : {"16", "-1", "05", " 5", "", "ROOKIE"}) {
        try {
            RankManager::GetRankName(id);
            // Reached when nothing was thrown; it records a failure and lets the loop go on to the
            // next id.
            ADD_FAILURE() << "\"" << id << "\" is not a rank id";
        } catch (const WhitmoorException& error) {
            EXPECT_EQ(std::string(error.what()), "Invalid Rank ID: " + id);
        }
        EXPECT_THROW(RankManager::GetRankEntity(id, SideType::Jack, nullptr), WhitmoorException) << id;
    }
}

TEST(RankManagerTest, EachLadderHasItsOwnPictures) {
    EXPECT_EQ(RankManager::GetPictureName("9", SideType::Jack), "ranks-jack_9");
    EXPECT_EQ(RankManager::GetPictureName("0", SideType::Detective), "ranks-detective_0");

    // The app is needed for its sprites alone; the picture names above are built without it.
    Platform::Engine::Testing::HeadlessApp app;
    auto* sprites = app.App().Context().sprites;
    const auto jack = RankManager::GetRankEntity("9", SideType::Jack, sprites);
    EXPECT_EQ(jack.Id, "9");
    EXPECT_EQ(jack.Name, "GOLD 3");
    EXPECT_EQ(jack.Type, SideType::Jack);
    ASSERT_FALSE(jack.Sprite.IsEmpty()) << "the packaged picture is found";
    EXPECT_EQ(jack.Sprite.name.find("ranks-jack_9") != std::string::npos, true) << jack.Sprite.name;
    const auto detective = RankManager::GetRankEntity("15", SideType::Detective, sprites);
    EXPECT_NE(detective.Sprite.texture, jack.Sprite.texture);
    // Without sprites the entity is still returned, just with an empty picture.
    EXPECT_TRUE(RankManager::GetRankEntity("9", SideType::Jack, nullptr).Sprite.IsEmpty());
}

}  // namespace
}  // namespace Whitmoor::Scripts::Common::Rank
