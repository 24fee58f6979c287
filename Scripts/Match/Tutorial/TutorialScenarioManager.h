#pragma once
// The tutorial's script: the sixteen steps with their messages, what each step asks of the player,
// the tile each step points at, and the AI players' scripted positions and votes. The match scene
// registers its tile objects, skip button and vote buttons here when a tutorial starts. Static;
// main thread only.
#include <functional>
#include <string>
#include <vector>

#include "Scripts/Common/OrderedMap.h"
#include "Scripts/Match/Entities/PositionEntity.h"
#include "Scripts/Match/Entities/TileEntity.h"
#include "Scripts/Match/Tutorial/ISkipButton.h"
#include "Scripts/Match/Tutorial/ITutorialTileObject.h"
#include "Scripts/Match/Tutorial/IVoteView.h"
#include "Scripts/Match/Tutorial/TutorialScenarioEntity.h"

namespace Whitmoor::Scripts::Match::Tutorial {

class TutorialScenarioManager {
public:
    // Term key -> text in the current language.
    using Localize = std::function<std::string(const std::string&)>;
    // AI player id -> where its token goes.
    using AiPositions = Scripts::Common::OrderedMap<std::string, Entities::PositionEntity>;
    // Voter id -> voted player id.
    using AiVotes = Scripts::Common::OrderedMap<std::string, std::string>;
    using VoteViews = Scripts::Common::OrderedMap<std::string, IVoteView*>;

    static constexpr int FinalVoteScenario = 14;
    static constexpr int LastScenario = 15;
    static constexpr int NumScenarios = LastScenario + 1;

    TutorialScenarioManager() = delete;

    // The step's entity at its first message, texts looked up now. A step outside 0..15 throws
    // std::out_of_range.
    static TutorialScenarioEntity MakeScenarioEntity(int scenario);
    static TutorialScenarioEntity MakeScenarioEntity(int scenario, const Localize& localize);
    // The lookup MakeScenarioEntity uses; the scene sets the language manager's. Without one the
    // texts read as their keys.
    static void SetLocalize(Localize localize);
    // "Whitmoor/TutorialMessage{scenario}-{index}".
    static std::string MessageTerm(int scenario, int index);

    // tileObjects is one object per tile in the record's tile order; a list too short for the
    // script throws std::out_of_range. Nothing is owned: the scene keeps the objects alive until it
    // registers others or calls ClearTutorialObjectsAndUIParts.
    static void SetTutorialObjectsAndUIParts(const std::vector<ITutorialTileObject*>& tileObjects,
                                             ISkipButton* skipButton, const VoteViews& voteViews);
    static void ClearTutorialObjectsAndUIParts();
    static ISkipButton* SkipButton();
    static const VoteViews& GetVoteViews();

    static bool HasHighlightingTile(int scenario);
    // Null when the step highlights no tile.
    static ITutorialTileObject* GetTileObject(int scenario);
    static bool IsInteractableSkipButton(int scenario);
    // Steps without scripted AI moves or votes write the error to stdout and throw WhitmoorException.
    static const AiPositions& GetAiPositions(int scenario);
    static const AiVotes& GetAiVotes(int scenario);
    // True only when the step highlights a tile and the given tile stands at its position.
    static bool CanChooseTile(int scenario, const Entities::TileEntity& tile);

private:
    static constexpr int _skipButtonInteractableScenario = 5;
    static constexpr int _forceSkipCrimeScenario = 8;
    static constexpr int _aiProvisinalVotesScenario = 12;
    static constexpr int _provisinalVoteScenario = 13;
};

}  // namespace Whitmoor::Scripts::Match::Tutorial
