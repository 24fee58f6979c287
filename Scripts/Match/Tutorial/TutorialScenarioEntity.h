#pragma once
// One tutorial step while it is shown: its messages, which one is up, and what follows the last.
// Built by TutorialScenarioManager; owned by whoever shows the step. Main thread.
#include <cstddef>
#include <vector>

#include "Scripts/Match/Tutorial/TutorialMessageEntity.h"

namespace Whitmoor::Scripts::Match::Tutorial {

struct TutorialScenarioEntity {
    int Scenario = 0;
    int CurrentStep = 0;
    std::vector<TutorialMessageEntity> Messages;
    bool NeedUserInteraction = false;
    bool NeedAIMove = false;
    bool SkipButtonInteractable = false;
    bool NeedForceSkipCrime = false;
    bool NeedAIProvisionalVotes = false;
    bool NeedProvisionalVote = false;
    bool NeedFinalVote = false;

    // Throws std::out_of_range once CurrentStep has run past the messages.
    const TutorialMessageEntity& GetCurrentMessageEntity() const {
        return Messages.at(static_cast<std::size_t>(CurrentStep));
    }
    bool IsLastSection() const { return static_cast<std::size_t>(CurrentStep) + 1 == Messages.size(); }
};

}  // namespace Whitmoor::Scripts::Match::Tutorial
