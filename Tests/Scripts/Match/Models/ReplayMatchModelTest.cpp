/*
 * Checks that a replay model, given only the final record of a match, can walk through that match
 * again state by state, and that its stored matches stay in order on disk. A scripted rank match
 * supplies the record and SaveMatch writes it into the test's folder. Then either ListenMatch with
 * ReplayNext and ReplayPrevious plays it back, heard through the subscription, or LoadReplay and
 * GetMatch read it. The damaged-file test writes the file by hand instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/Models/ReplayMatchModel.h"
#include "Tests/Scripts/Match/Models/MatchScript.h"

namespace Whitmoor::Tests {
namespace {

using Scripts::Match::Entities::MatchEntity;
using Scripts::Match::Models::ReplayMatchModel;

// Each test gets its own data folder.
class ReplayMatchModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device device;
        _folder =
            std::filesystem::temp_directory_path() / ("whitmoor-replay-test-" + std::to_string(device()));
        // The folder must exist before a model does, because the damaged-file test writes
        // replay.dat straight into it.
        std::filesystem::create_directories(_folder);
    }
    void TearDown() override { std::filesystem::remove_all(_folder); }

    static std::vector<MatchEntity> PlayedMatch() { return MatchScript::PlayEndedRankMatch(); }

    std::filesystem::path _folder;
};

TEST_F(ReplayMatchModelTest, StepsThroughTheRecordedMatchAndBackExactly) {
    const auto played = PlayedMatch();
    ReplayMatchModel model(_folder);
    // Only the ended record is saved, so the 15 states before it have to be rebuilt from what that
    // record holds.
    model.SaveMatch(played.back());

    std::vector<MatchEntity> heard;
    auto subscription =
        model.ListenMatch(played.back().Id).Subscribe([&](const MatchEntity& m) { heard.push_back(m); });
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], played.front()) << "the starting state must be the match as it began";

    // Two days of 4 placements and a crime, 4 provisional votes, then the final step.
    const std::vector<std::string> phases = {
        "Midday",          "Midday",          "Midday",          "Midday",          "Night",
        "Midday",          "Midday",          "Midday",          "Midday",          "Night",
        "ProvisionalVote", "ProvisionalVote", "ProvisionalVote", "ProvisionalVote", "FinalVote"};
    // The script returns its last seed's play when no seed gives 15 states, so the length is
    // checked before played is indexed by step.
    ASSERT_EQ(played.size(), phases.size() + 1);
    for (std::size_t step = 0; step < phases.size(); ++step) {
        ASSERT_EQ(heard.back().Phase, phases[step]) << "before step " << step + 1;
        model.ReplayNext(heard.back());
        ASSERT_EQ(heard.back(), played[step + 1])
            << "step " << step + 1 << " differs from the recorded match";
    }
    EXPECT_EQ(heard.back().Phase, "Result");
    EXPECT_EQ(model.CurrentStep(), 15);

    const auto atEnd = heard.size();
    for (int i = 0; i < 3; ++i) {
        model.ReplayPrevious(heard.back());
    }
    for (int i = 0; i < 3; ++i) {
        model.ReplayNext(heard.back());
    }
    ASSERT_EQ(heard.size(), atEnd + 6);
    // The walk ended on played[15]. Stepping back gives played[14], [13] and [12]; stepping
    // forward from there gives [13], [14] and [15].
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(heard[atEnd + i], played[14 - i]) << "back step " << i + 1;
        EXPECT_EQ(heard[atEnd + 3 + i], played[13 + i]) << "forward step " << i + 1;
    }
}

TEST_F(ReplayMatchModelTest, BackFromTheStartIsAnError) {
    const auto played = PlayedMatch();
    ReplayMatchModel model(_folder);
    model.SaveMatch(played.back());
    auto subscription = model.ListenMatch(played.back().Id).Subscribe([](const MatchEntity&) {});
    EXPECT_THROW(model.ReplayPrevious(played.front()), std::out_of_range);
}

TEST_F(ReplayMatchModelTest, KeepsTheNewestFiftyFirst) {
    ReplayMatchModel model(_folder);
    EXPECT_TRUE(model.LoadReplay().empty()) << "no file reads as empty";
    auto match = PlayedMatch().back();
    // One record is saved under 51 ids: the cap drops match-1 and leaves 50, from match-51 down to
    // match-2. The loop ends with match still carrying the last id, so it can be compared with the
    // front.
    for (int i = 1; i <= 51; ++i) {
        match.Id = "match-" + std::to_string(i);
        model.SaveMatch(match);
    }
    const auto stored = model.LoadReplay();
    ASSERT_EQ(stored.size(), ReplayMatchModel::MaxCount);
    EXPECT_EQ(stored.front().Id, "match-51");
    EXPECT_EQ(stored.back().Id, "match-2") << "the 51st save drops only the oldest";
    EXPECT_EQ(stored.front(), match) << "a stored match reads back whole";

    std::ifstream file(_folder / "replay.dat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Searching from position 0 backwards makes this a prefix test.
    EXPECT_EQ(text.rfind("[{\"Id\":\"match-51\"", 0), 0u) << "one JSON list keyed by field names";
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(model.GetMatch("match-30").Id, "match-30");
}

TEST_F(ReplayMatchModelTest, UnknownMatchIdFails) {
    ReplayMatchModel model(_folder);
    model.SaveMatch(PlayedMatch().back());
    try {
        model.GetMatch("missing");
        FAIL() << "expected a failure";
    } catch (const Scripts::Common::WhitmoorException& e) {
        EXPECT_STREQ(e.what(), "Invalid matchId: missing");
    }
}

TEST_F(ReplayMatchModelTest, DamagedFileIsDeleted) {
    // In turn: no JSON at all, an object where a list belongs, a record with a numeric Id, and a
    // list of plain numbers.
    for (const char* text : {"not json", "{\"Id\": \"x\"}", "[{\"Id\": 5}]", "[1, 2]"}) {
        {
            // The inner scope closes the stream, so the text is written out before the model reads
            // the file.
            std::ofstream file(_folder / "replay.dat");
            file << text;
        }
        ReplayMatchModel model(_folder);
        EXPECT_TRUE(model.LoadReplay().empty()) << text;
        EXPECT_FALSE(std::filesystem::exists(_folder / "replay.dat")) << text << " must be deleted";
    }
}

}  // namespace
}  // namespace Whitmoor::Tests
