#pragma once
// Ended records for the result screens, stepping the manual clock without drawing, and where the
// pictures go.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Scripts/Match/Entities/MatchEntity.h"
#include "Tests/Platform/Engine/HeadlessApp.h"
#include "Tests/Scripts/Match/UI/MatchUITestSupport.h"

namespace Whitmoor::Scripts::Match::Result::Testing {

// Seats from the heads-up tests (p1 Jack, p3 the Maniac with five or more); the detectives won
// unless `jackWon`; every seat has points and ranks on its ladder.
inline Entities::MatchEntity EndedMatch(const std::string& type, int numPlayers, bool jackWon = false) {
    Entities::MatchEntity match;
    match.Id = "match-" + type;
    match.Type = type;
    match.NumPlayers = numPlayers;
    match.Players = UI::Testing::MakePlayers(numPlayers);
    for (auto& [id, player] : match.Players) {
        const bool detective = player.Identity == "Detective";
        auto detail = std::make_shared<Entities::MatchResultDetailEntity>();
        detail->IsWin = detective != jackWon;
        detail->EntryCost = -10;
        detail->ResultPoint = detail->IsWin ? 30 : -10;
        detail->NumVotes = detective ? 0 : 3;
        detail->VotesPoint = detective ? 0 : -5;
        detail->IsCorrectVote = detective && !jackWon;
        detail->CorrectVotePoint = detail->IsCorrectVote ? 10 : 0;
        player.ResultDetail = detail;
        player.PreviousRankPoint = 60;
        player.UpdatedRankPoint = 60 + detail->GetResultTotal();
        player.PreviousBorderRankPoint = 0;
        player.NextBorderRankPoint = 100;
        player.AfterNextBorderRankPoint = 200;
        player.PreviousRankId = "4";
        player.UpdatedRankId = "4";
        player.NextRankId = "5";
        player.AfterNextRankId = "6";
    }
    return match;
}

inline void Advance(Platform::Engine::Testing::HeadlessApp& app, double seconds, double step = 1.0 / 30.0) {
    for (double done = 0.0; done < seconds - 1e-9; done += step) {
        app.App().Step(std::min(step, seconds - done));
    }
}

inline void Save(Platform::Engine::Testing::HeadlessApp& app, const std::string& name) {
    const char* set = std::getenv("WHITMOOR_TEST_OUTPUT");
    const auto folder =
        (set != nullptr && *set != '\0' ? std::filesystem::path(set) : std::filesystem::current_path()) /
        "match_result";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(app.App().SaveScreenshot(folder / (name + ".png"))) << name;
}

}  // namespace Whitmoor::Scripts::Match::Result::Testing
