/*
 * Pins down how the Easy AI chooses by replacing its random source with a scripted one.
 * ScriptedRandom hands out the listed numbers and records each request, so a test can tell both
 * which element was taken and from what range it was drawn. Investigation, crime and voting each
 * draw an index into the offered list. The registry tests then check that the class is reached by
 * name and draws from the source passed in.
 */
#include "Scripts/Match/AI/Easy.h"

#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/AI/AIRegistry.h"
#include "Tests/Scripts/Match/Generation/ScriptedRandom.h"

namespace Whitmoor::Tests {
namespace {

using Scripts::Match::AI::AIRegistry;
using Scripts::Match::AI::Easy;
using Scripts::Match::AI::IAI;
using Scripts::Match::AI::IDetectiveTokenObject;
using Scripts::Match::AI::ITileObject;
using Scripts::Match::Entities::PositionEntity;
using Scripts::Match::Entities::TileEntity;
using ::testing::ElementsAre;

class FakeTile final : public ITileObject {
public:
    explicit FakeTile(int x, int z) : _tile{PositionEntity{x, z}, false} {}
    const TileEntity& GetTileEntity() const override { return _tile; }

private:
    // GetTileEntity returns a reference, so the entity has to live as long as the fake.
    TileEntity _tile;
};

class FakeToken final : public IDetectiveTokenObject {
public:
    explicit FakeToken(std::string id) : _id(std::move(id)) {}
    const std::string& GetPlayerId() const override { return _id; }

private:
    std::string _id;
};

TileEntity Tile(int x, int z) {
    return TileEntity{PositionEntity{x, z}, false};
}

// A small board scene: three tile objects, two of them at the same position, and two tokens.
class EasyInvestigationTest : public ::testing::Test {
protected:
    FakeTile _a{0, 1};
    FakeTile _b{1, 1};
    FakeTile _bAgain{1, 1};
    FakeToken _mine{"p1"};
    FakeToken _other{"p2"};
    // The order matters: _bAgain comes after _b at the same position, so a test can tell the last
    // match from the first.
    std::vector<ITileObject*> _tiles{&_a, &_b, &_bAgain};
    IAI::TokenObjects _tokens;

    void SetUp() override {
        _tokens.insert_or_assign("p2", &_other);
        _tokens.insert_or_assign("p1", &_mine);
    }
};

TEST_F(EasyInvestigationTest, MovesTheOwnTokenOntoTheDrawnMovableTile) {
    // The upper end of Range(0,2) is exclusive, which gives one index for each of the two tiles.
    // The scripted 1 picks Tile(1, 1), where two tile objects lie.
    ScriptedRandom random({1});
    Easy easy(random);
    const auto decision = easy.BehaveInvestigation("p1", {Tile(0, 1), Tile(1, 1)}, _tiles, _tokens);
    EXPECT_THAT(random.Calls, ElementsAre("Range(0,2)"));
    EXPECT_EQ(decision.tokenObject, &_mine);
    EXPECT_EQ(decision.tileObject, &_bAgain) << "with several tile objects at the spot the last one wins";

    // Index 0 picks Tile(0, 1), which only _a matches.
    ScriptedRandom first({0});
    EXPECT_EQ(Easy(first).BehaveInvestigation("p1", {Tile(0, 1), Tile(1, 1)}, _tiles, _tokens).tileObject,
              &_a);
}

TEST_F(EasyInvestigationTest, FailsWithoutATileObjectAtTheDrawnPosition) {
    ScriptedRandom random({0});
    try {
        // The draw itself succeeds, as one tile is offered, but no tile object lies at (4, 4), so
        // the search for it fails.
        Easy(random).BehaveInvestigation("p1", {Tile(4, 4)}, _tiles, _tokens);
        FAIL() << "expected a failure";
    } catch (const Scripts::Common::WhitmoorException& error) {
        EXPECT_STREQ(error.what(), "Invalid selection of tile");
    }
}

TEST_F(EasyInvestigationTest, EmptyChoicesAreIndexFailures) {
    Easy easy;
    EXPECT_THROW(easy.BehaveInvestigation("p1", {}, _tiles, _tokens), std::out_of_range);
    EXPECT_THROW(easy.BehaveVote({}), std::out_of_range);
    // Here the tile is a valid choice and the lookup of the player's token fails, with the same
    // kind of exception.
    EXPECT_THROW(easy.BehaveInvestigation("nobody", {Tile(0, 1)}, _tiles, _tokens), std::out_of_range);
}

struct CrimeCase {
    const char* Name;
    std::vector<TileEntity> Crimable;
    // Permission to skip; the expected results below do not depend on it.
    bool CanSkip;
    // Numbers the random source will hand out, empty where no draw is expected.
    std::vector<int> Script;
    std::optional<TileEntity> ExpectedTile;
    bool ExpectedForceSkip;
    // Compared as a whole, so an empty list demands that nothing was drawn.
    std::vector<std::string> ExpectedCalls;
    // GoogleTest finds this overload through the argument's type and prints the case name instead
    // of raw bytes.
    friend void PrintTo(const CrimeCase& c, std::ostream* os) { *os << c.Name; }
};

class EasyCrimeTest : public ::testing::TestWithParam<CrimeCase> {};

TEST_P(EasyCrimeTest, NeverSkipsByChoice) {
    const auto& c = GetParam();
    ScriptedRandom random(c.Script);
    const auto decision = Easy(random).BehaveCrime(c.Crimable, c.CanSkip);
    EXPECT_EQ(decision.TileEntity, c.ExpectedTile);
    EXPECT_EQ(decision.IsForceSkip, c.ExpectedForceSkip);
    EXPECT_EQ(random.Calls, c.ExpectedCalls);
}

// Two pairs of cases differ in CanSkip alone, to show that a tile is taken whenever there is one
// and a skip is forced when there is none. In DrawnAmongSeveral, index 2 of three gives Tile(3,
// 1). The case names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Easy, EasyCrimeTest,
    ::testing::Values(
        CrimeCase{"OneTileEvenWhenSkipAllowed", {Tile(2, 2)}, true, {0}, Tile(2, 2), false, {"Range(0,1)"}},
        CrimeCase{"OneTileWhenSkipForbidden", {Tile(2, 2)}, false, {0}, Tile(2, 2), false, {"Range(0,1)"}},
        CrimeCase{"DrawnAmongSeveral",
                  {Tile(0, 1), Tile(1, 2), Tile(3, 1)},
                  true,
                  {2},
                  Tile(3, 1),
                  false,
                  {"Range(0,3)"}},
        CrimeCase{"NoneForcesASkip", {}, true, {}, std::nullopt, true, {}},
        CrimeCase{"NoneForcesASkipEvenWhenSkipForbidden", {}, false, {}, std::nullopt, true, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Easy, ClockSeededVotesCoverEveryCandidateAndNothingElse) {
    Easy easy;
    const std::vector<std::string> ids{"a", "b", "c", "d", "e"};
    std::set<std::string> seen;
    // With even draws, the chance of missing one of five ids in 500 votes is at most 5 times 0.8
    // to the power of 500, far below 10 to the power of -40, so a failure here is not bad luck.
    for (int i = 0; i < 500; ++i) {
        const auto vote = easy.BehaveVote(ids);
        ASSERT_THAT(ids, ::testing::Contains(vote.votedId));
        seen.insert(vote.votedId);
    }
    EXPECT_EQ(seen.size(), ids.size());
}

TEST(Easy, VoteTakesTheDrawnIndex) {
    ScriptedRandom random({3});
    EXPECT_EQ(Easy(random).BehaveVote({"a", "b", "c", "d"}).votedId, "d");
    EXPECT_THAT(random.Calls, ElementsAre("Range(0,4)"));
}

// ---- Registry ----------------------------------------------------------------------------------

TEST(AIRegistry, FindsEasyByDifficultyAndByFullName) {
    for (const char* name : {"Easy", "Whitmoor.Scripts.Match.AI.Easy"}) {
        // Made anew for each name, so both rounds draw the scripted 2 and must vote for "c".
        ScriptedRandom random({2});
        const auto ai = AIRegistry::Create(name, random);
        ASSERT_NE(dynamic_cast<Easy*>(ai.get()), nullptr) << name;
        EXPECT_EQ(ai->BehaveVote({"a", "b", "c"}).votedId, "c") << name << " must draw from the given source";
        EXPECT_NE(AIRegistry::Create(name), nullptr) << name;
        EXPECT_TRUE(AIRegistry::Contains(name)) << name;
    }
    EXPECT_THAT(AIRegistry::GetDifficulties(), ::testing::Contains("Easy"));
}

TEST(AIRegistry, UnknownNamesFailNamingTheDifficulty) {
    // The match is exact: another letter case, the prefix with nothing after it and a shortened
    // prefix are refused just like unregistered difficulties.
    for (const char* name :
         {"Hard", "easy", "", "Whitmoor.Scripts.Match.AI.", "Scripts.Match.AI.Easy", "Tutorial"}) {
        EXPECT_FALSE(AIRegistry::Contains(name)) << name;
        try {
            AIRegistry::Create(name);
            FAIL() << "expected a failure for \"" << name << "\"";
        } catch (const Scripts::Common::WhitmoorException& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Unknown AI difficulty: ") + name);
        }
    }
}

}  // namespace
}  // namespace Whitmoor::Tests
