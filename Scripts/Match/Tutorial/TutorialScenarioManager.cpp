/*
 * Turns a step number into everything the tutorial needs for that step, using arrays indexed by
 * step and maps that hold only the steps concerned. MakeScenarioEntity combines the arrays with
 * the text lookup into an entity the caller keeps, while the scripted AI data is handed out by
 * reference from tables that live as long as the program. The lookup and the scene's objects sit
 * in one shared static state, so tile queries find nothing until SetTutorialObjectsAndUIParts has
 * run and again after ClearTutorialObjectsAndUIParts.
 */
#include "Scripts/Match/Tutorial/TutorialScenarioManager.h"

#include <array>
#include <cstddef>
#include <iostream>
#include <map>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/Common/LocalMatchGenerator.h"

namespace Whitmoor::Scripts::Match::Tutorial {

using Entities::PositionEntity;
using Scripts::Common::WhitmoorException;

namespace {

using Position = MessagePositionType;

// Per step: where each of its messages is shown (so also how many there are).
const std::array<std::vector<Position>, TutorialScenarioManager::NumScenarios> _messagePositions{{
    {Position::Middle, Position::Middle, Position::Middle},
    {Position::Top},
    {Position::Top, Position::Top},
    {Position::Top, Position::Top},
    {Position::Middle},
    {Position::Middle},
    {Position::Middle, Position::Middle},
    {Position::Bottom},
    {Position::Bottom},
    {Position::Bottom},
    {Position::Middle},
    {Position::Bottom},
    {Position::Middle, Position::Middle},
    {Position::Bottom},
    {Position::Bottom},
    {Position::Middle},
}};

// True at 1, 2, 3, 7, 9 and 11, which have a tile in _tileIndexes, at 5 for the skip button, and
// at 13 and 14 for the votes. No step may be true both here and in _needAIMoves: a step that waits
// for the player never gets the tap that starts the AI moves.
constexpr std::array<bool, TutorialScenarioManager::NumScenarios> _needInteractions{
    false, true, true, true, false, true, false, true, false, true, false, true, false, true, true, false};

// True at 0, 4, 6 and 10, which must also be the keys of AiPositionTable; a step flagged here
// without an entry there makes GetAiPositions throw.
constexpr std::array<bool, TutorialScenarioManager::NumScenarios> _needAIMoves{
    true,  false, false, false, true,  false, true,  false,
    false, false, true,  false, false, false, false, false};

// Step -> index in the record's tile list of the tile the player must pick (board 6A).
const std::map<int, std::size_t> _tileIndexes{{1, 4}, {2, 9}, {3, 11}, {7, 7}, {9, 5}, {11, 6}};

// Numbers start at 1, so array slot 0 in the helpers below belongs to AIPlayer(1).
std::string AIPlayer(int number) {
    return Common::LocalMatchGenerator::AIPlayerName + std::to_string(number);
}

// Slot order decides who goes where: in step 0 the first pair {2, 2} is for AIPlayer(1) and the
// last, {3, 0}, for AIPlayer(5).
TutorialScenarioManager::AiPositions MakePositions(std::array<PositionEntity, 5> byPlayer) {
    TutorialScenarioManager::AiPositions positions;
    for (std::size_t i = 0; i < byPlayer.size(); ++i) {
        positions.insert_or_assign(AIPlayer(static_cast<int>(i) + 1), byPlayer[i]);
    }
    return positions;
}

// Slot i holds the player that AIPlayer(i + 1) votes for: in step 12 the fourth entry makes
// AIPlayer(4) vote for AIPlayer(5).
TutorialScenarioManager::AiVotes MakeVotes(std::array<std::string, 5> byPlayer) {
    TutorialScenarioManager::AiVotes votes;
    for (std::size_t i = 0; i < byPlayer.size(); ++i) {
        votes.insert_or_assign(AIPlayer(static_cast<int>(i) + 1), std::move(byPlayer[i]));
    }
    return votes;
}

// Built on the first call, so it does not depend on the order in which statics of different source
// files are initialised. GetAiPositions returns references into it, so entries must stay put.
const std::map<int, TutorialScenarioManager::AiPositions>& AiPositionTable() {
    static const std::map<int, TutorialScenarioManager::AiPositions> table{
        {0, MakePositions({{{2, 2}, {3, 2}, {2, 1}, {1, 3}, {3, 0}}})},
        {4, MakePositions({{{3, 2}, {1, 1}, {2, 3}, {1, 2}, {0, 2}}})},
        {6, MakePositions({{{1, 3}, {2, 2}, {1, 1}, {3, 2}, {1, 2}}})},
        {10, MakePositions({{{1, 1}, {3, 2}, {1, 2}, {4, 1}, {2, 3}}})},
    };
    return table;
}

// AIPlayer(1) gets two of the five AI votes in step 12 and four of them in the final vote.
const std::map<int, TutorialScenarioManager::AiVotes>& AiVoteTable() {
    const auto& tutorial = Common::LocalMatchGenerator::TutorialPlayerId;
    static const std::map<int, TutorialScenarioManager::AiVotes> table{
        {12, MakeVotes({tutorial, AIPlayer(1), AIPlayer(1), AIPlayer(5), AIPlayer(2)})},
        {TutorialScenarioManager::FinalVoteScenario,
         MakeVotes({tutorial, AIPlayer(1), AIPlayer(1), AIPlayer(1), AIPlayer(1)})},
    };
    return table;
}

// What the scene registered for the running tutorial.
struct Registered {
    TutorialScenarioManager::Localize localize;
    std::map<int, ITutorialTileObject*> tilesObjects;
    ISkipButton* skipButton = nullptr;
    TutorialScenarioManager::VoteViews voteViews;
};

Registered& State() {
    static Registered state;
    return state;
}

// The result refers into the table, so pass only tables that outlive the caller's use, never a
// temporary. The word in what only completes the error text, as in "No scripted AI votes for
// scenario 3".
template <class Table>
const typename Table::mapped_type& FindScripted(const Table& table, int scenario, const char* what) {
    const auto it = table.find(scenario);
    if (it == table.end()) {
        const auto message = fmt::format("No scripted AI {0} for scenario {1}", what, scenario);
        std::cout << message << std::endl;
        throw WhitmoorException(message);
    }
    return it->second;
}

}  // namespace

TutorialScenarioEntity TutorialScenarioManager::MakeScenarioEntity(int scenario) {
    return MakeScenarioEntity(scenario, State().localize);
}

TutorialScenarioEntity TutorialScenarioManager::MakeScenarioEntity(int scenario, const Localize& localize) {
    // Checked before the cast, since a negative step would become a huge index and operator[] on
    // the arrays does not check its range.
    if (scenario < 0 || scenario >= NumScenarios) {
        throw std::out_of_range(fmt::format("Invalid scenario: {0}", scenario));
    }
    const auto step = static_cast<std::size_t>(scenario);
    TutorialScenarioEntity entity;
    entity.Scenario = scenario;
    const auto& positions = _messagePositions[step];
    // The number of positions sets the number of messages: step 2 has two, so its terms end in 2-0
    // and 2-1.
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const auto term = MessageTerm(scenario, static_cast<int>(i));
        // Calling an empty std::function would throw, hence the fallback to the term itself. The
        // text is copied into the entity, so a later language change does not reach a step already
        // built.
        entity.Messages.push_back({localize ? localize(term) : term, positions[i]});
    }
    entity.NeedUserInteraction = _needInteractions[step];
    entity.NeedAIMove = _needAIMoves[step];
    entity.SkipButtonInteractable = scenario == _skipButtonInteractableScenario;
    entity.NeedForceSkipCrime = scenario == _forceSkipCrimeScenario;
    entity.NeedAIProvisionalVotes = scenario == _aiProvisinalVotesScenario;
    entity.NeedProvisionalVote = scenario == _provisinalVoteScenario;
    return entity;
}

void TutorialScenarioManager::SetLocalize(Localize localize) {
    State().localize = std::move(localize);
}

std::string TutorialScenarioManager::MessageTerm(int scenario, int index) {
    return fmt::format("Whitmoor/TutorialMessage{0}-{1}", scenario, index);
}

// The new map is filled before the shared state is touched, so a list that is too short throws and
// leaves the earlier registration whole.
void TutorialScenarioManager::SetTutorialObjectsAndUIParts(
    const std::vector<ITutorialTileObject*>& tileObjects, ISkipButton* skipButton,
    const VoteViews& voteViews) {
    std::map<int, ITutorialTileObject*> tilesObjects;
    for (const auto& [scenario, index] : _tileIndexes) {
        // The highest index in the script is 11, for step 3, so at least 12 tile objects are
        // needed.
        tilesObjects.emplace(scenario, tileObjects.at(index));
    }
    auto& state = State();
    state.tilesObjects = std::move(tilesObjects);
    state.skipButton = skipButton;
    state.voteViews = voteViews;
}

// The text lookup is kept, as it does not belong to the scene's objects.
void TutorialScenarioManager::ClearTutorialObjectsAndUIParts() {
    auto& state = State();
    state.tilesObjects.clear();
    state.skipButton = nullptr;
    state.voteViews.clear();
}

ISkipButton* TutorialScenarioManager::SkipButton() {
    return State().skipButton;
}

// Refers to the shared map itself, whose contents change with the next registration or clear.
const TutorialScenarioManager::VoteViews& TutorialScenarioManager::GetVoteViews() {
    return State().voteViews;
}

bool TutorialScenarioManager::HasHighlightingTile(int scenario) {
    return GetTileObject(scenario) != nullptr;
}

ITutorialTileObject* TutorialScenarioManager::GetTileObject(int scenario) {
    const auto& tiles = State().tilesObjects;
    const auto it = tiles.find(scenario);
    return it == tiles.end() ? nullptr : it->second;
}

bool TutorialScenarioManager::IsInteractableSkipButton(int scenario) {
    return scenario == _skipButtonInteractableScenario;
}

const TutorialScenarioManager::AiPositions& TutorialScenarioManager::GetAiPositions(int scenario) {
    return FindScripted(AiPositionTable(), scenario, "positions");
}

const TutorialScenarioManager::AiVotes& TutorialScenarioManager::GetAiVotes(int scenario) {
    return FindScripted(AiVoteTable(), scenario, "votes");
}

// Compares positions, not objects, so a copy of the tile is accepted too. In a step without a tile
// every choice is refused.
bool TutorialScenarioManager::CanChooseTile(int scenario, const Entities::TileEntity& tile) {
    const auto* tileObject = GetTileObject(scenario);
    return tileObject != nullptr && tileObject->GetTileEntity().Position.IsSamePosition(tile.Position);
}

}  // namespace Whitmoor::Scripts::Match::Tutorial
