#pragma once
// The tutorial as a player following the messages plays it, written out independently of the
// script under test: the tile each step asks for, the AI players' positions and votes, and the
// move the player makes in each step. Tests compare the script with these and play records with
// them, so a table that disagrees with the rules (an AI sent onto an occupied tile, a night that
// was meant to be forced but is not) shows up as a failed move.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Scripts/Common/Random/IRandomSource.h"
#include "Scripts/Match/Common/LocalMatchGenerator.h"
#include "Scripts/Match/Entities/MatchEntity.h"
#include "Scripts/Match/Tutorial/ISkipButton.h"
#include "Scripts/Match/Tutorial/ITutorialTileObject.h"
#include "Scripts/Match/Tutorial/IVoteView.h"
#include "Scripts/Match/Tutorial/TutorialScenarioManager.h"

namespace Whitmoor::Tests::TutorialScript {

using Scripts::Match::Entities::MatchEntity;
using Scripts::Match::Entities::PositionEntity;
using Scripts::Match::Entities::TileEntity;

inline std::string AI(int n) {
    return "AI-Player" + std::to_string(n);
}

// Step -> the tile the player must pick.
inline const std::map<int, PositionEntity>& HighlightedTiles() {
    static const std::map<int, PositionEntity> tiles{{1, {2, 0}}, {2, {3, 1}}, {3, {4, 1}},
                                                     {7, {2, 3}}, {9, {2, 1}}, {11, {2, 2}}};
    return tiles;
}

// Set -> position of AI player 1..5.
inline const std::map<int, std::vector<PositionEntity>>& AIPositions() {
    static const std::map<int, std::vector<PositionEntity>> sets{
        {0, {{2, 2}, {3, 2}, {2, 1}, {1, 3}, {3, 0}}},
        {4, {{3, 2}, {1, 1}, {2, 3}, {1, 2}, {0, 2}}},
        {6, {{1, 3}, {2, 2}, {1, 1}, {3, 2}, {1, 2}}},
        {10, {{1, 1}, {3, 2}, {1, 2}, {4, 1}, {2, 3}}},
    };
    return sets;
}

// Set -> whom AI player 1..5 votes for.
inline const std::map<int, std::vector<std::string>>& AIVotes() {
    static const std::map<int, std::vector<std::string>> sets{
        {12, {"Tutorial", AI(1), AI(1), AI(5), AI(2)}},
        {14, {"Tutorial", AI(1), AI(1), AI(1), AI(1)}},
    };
    return sets;
}

inline std::optional<TileEntity> TileAt(const MatchEntity& match, const PositionEntity& position) {
    for (const auto& tile : match.Tiles) {
        if (tile.Position.IsSamePosition(position)) {
            return tile;
        }
    }
    return std::nullopt;
}

inline bool IsMovable(const MatchEntity& match, const PositionEntity& position) {
    for (const auto& tile : match.FindMovableTiles()) {
        if (tile.Position.IsSamePosition(position)) {
            return true;
        }
    }
    return false;
}

// The tutorial record with a fixed id.
inline MatchEntity Start() {
    auto random = Scripts::Common::Random::MakeSeededRandom(3);
    return Scripts::Match::Common::LocalMatchGenerator::MakeTutorialMatchEntity(*random);
}

// Applies what happens on the board in the step (the player's move, the AI players' moves or votes,
// the forced skip); steps that only explain change nothing. Throws std::logic_error when a move is
// not legal on match, so a broken script fails loudly.
inline void PlayStep(MatchEntity& match, int scenario) {
    const auto illegal = [&](const std::string& what) {
        throw std::logic_error("step " + std::to_string(scenario) + ": " + what);
    };
    if (const auto set = AIPositions().find(scenario); set != AIPositions().end()) {
        for (int i = 0; i < 5; ++i) {
            const auto& position = set->second.at(static_cast<std::size_t>(match.TurnPlayerId.back() - '1'));
            if (match.TurnPlayerId.rfind("AI-Player", 0) != 0 || !IsMovable(match, position)) {
                illegal("AI move of " + match.TurnPlayerId);
            }
            match.PlaceToken(position);
        }
        return;
    }
    if (scenario == 12) {
        for (int i = 0; i < 5; ++i) {
            const auto& votes = AIVotes().at(12);
            match.UpdateProvisionalVote(votes.at(static_cast<std::size_t>(match.TurnPlayerId.back() - '1')));
        }
        return;
    }
    if (const auto tile = HighlightedTiles().find(scenario); tile != HighlightedTiles().end()) {
        if (match.TurnPlayerId != "Tutorial") {
            illegal("not the player's turn");
        }
        if (match.Phase == "Midday") {
            if (!IsMovable(match, tile->second)) {
                illegal("tile taken");
            }
            match.PlaceToken(tile->second);
        } else {
            bool crimable = false;
            for (const auto& t : match.FindCrimableTiles()) {
                crimable = crimable || t.Position.IsSamePosition(tile->second);
            }
            if (!crimable) {
                illegal("no crime possible there");
            }
            match.CommitCrime(TileAt(match, tile->second), false);
        }
        return;
    }
    switch (scenario) {
        case 5:
            if (!match.CanSkipCrime()) {
                illegal("skip not allowed");
            }
            match.CommitCrime(std::nullopt, false);
            break;
        case 8:
            if (!match.FindCrimableTiles().empty()) {
                illegal("the night was meant to leave no crime");
            }
            match.CommitCrime(std::nullopt, true);
            break;
        case 13:
            match.UpdateProvisionalVote(AI(1));
            break;
        default:
            break;
    }
}

// The record as it stands when the step begins.
inline MatchEntity RecordAt(int scenario) {
    auto match = Start();
    for (int s = 0; s < scenario; ++s) {
        PlayStep(match, s);
    }
    return match;
}

// Scene stand-ins that remember what the tutorial did to them.
struct FakeTile : Scripts::Match::Tutorial::ITutorialTileObject {
    explicit FakeTile(TileEntity tile) : Tile(tile) {}
    const TileEntity& GetTileEntity() const override { return Tile; }
    void StartHighlight() override { IsHighlighted = true; }
    void StopHighlight() override { IsHighlighted = false; }
    TileEntity Tile;
    bool IsHighlighted = false;
};

struct FakeSkipButton : Scripts::Match::Tutorial::ISkipButton {
    void SetVisible(bool isVisible) override { IsVisible = isVisible; }
    void SetInteractable(bool isInteractable) override { IsInteractable = isInteractable; }
    bool IsVisible = false;
    bool IsInteractable = false;
};

struct FakeVoteView : Scripts::Match::Tutorial::IVoteView {
    void SetInteractable(bool isInteractable) override { IsInteractable = isInteractable; }
    bool IsInteractable = true;
};

// The board of a tutorial record registered with the script as the match scene does it.
class RegisteredBoard {
public:
    using Manager = Scripts::Match::Tutorial::TutorialScenarioManager;

    explicit RegisteredBoard(const MatchEntity& match) {
        for (const auto& tile : match.Tiles) {
            Tiles.push_back(std::make_unique<FakeTile>(tile));
        }
        std::vector<Scripts::Match::Tutorial::ITutorialTileObject*> tiles;
        for (auto& tile : Tiles) {
            tiles.push_back(tile.get());
        }
        Manager::VoteViews views;
        for (const auto& [id, player] : match.Players) {
            Votes.emplace(id, std::make_unique<FakeVoteView>());
            views.insert_or_assign(id, Votes.at(id).get());
        }
        Manager::SetTutorialObjectsAndUIParts(tiles, &Skip, views);
    }
    ~RegisteredBoard() { Manager::ClearTutorialObjectsAndUIParts(); }
    RegisteredBoard(const RegisteredBoard&) = delete;
    RegisteredBoard& operator=(const RegisteredBoard&) = delete;

    std::vector<std::unique_ptr<FakeTile>> Tiles;
    std::map<std::string, std::unique_ptr<FakeVoteView>> Votes;
    FakeSkipButton Skip;
};

}  // namespace Whitmoor::Tests::TutorialScript
