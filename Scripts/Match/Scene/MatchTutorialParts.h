#pragma once
// The heads-up parts the tutorial script controls (the skip button and the vote buttons), seen
// through the tutorial's own small interfaces. Made by the match controller when the tutorial's
// board is up. Main thread only.

#include <map>
#include <memory>
#include <string>

// The views first (see MatchController.cpp).
#include "Scripts/Match/UI/MatchView.h"
#include "Scripts/Match/UI/VoteView.h"

#include "Platform/Engine/UI/Button.h"
#include "Scripts/Match/Tutorial/ISkipButton.h"
#include "Scripts/Match/Tutorial/IVoteView.h"
#include "Scripts/Match/Tutorial/TutorialScenarioManager.h"

namespace Whitmoor::Scripts::Match::Scene {

class TutorialParts {
public:
    explicit TutorialParts(UI::MatchView& view) : _skip(view) {
        for (const auto& [id, vote] : view.VoteViews()) {
            auto adapter = std::make_unique<VoteAdapter>(*vote);
            _votes.insert_or_assign(id, adapter.get());
            _voteAdapters.push_back(std::move(adapter));
        }
    }

    Tutorial::ISkipButton& Skip() { return _skip; }
    const Tutorial::TutorialScenarioManager::VoteViews& Votes() const { return _votes; }

private:
    class SkipAdapter : public Tutorial::ISkipButton {
    public:
        explicit SkipAdapter(UI::MatchView& view) : _view(view) {}
        void SetVisible(bool isVisible) override {
            if (isVisible) {
                _view.ShowSkipButton(_view.SkipButton().Interactable());
            } else {
                _view.HideSkipButton();
            }
        }
        void SetInteractable(bool isInteractable) override {
            _view.SkipButton().SetInteractable(isInteractable);
        }

    private:
        UI::MatchView& _view;
    };

    class VoteAdapter : public Tutorial::IVoteView {
    public:
        explicit VoteAdapter(UI::VoteView& vote) : _vote(vote) {}
        void SetInteractable(bool isInteractable) override { _vote.SetInteractableImmediate(isInteractable); }

    private:
        UI::VoteView& _vote;
    };

    SkipAdapter _skip;
    std::vector<std::unique_ptr<VoteAdapter>> _voteAdapters;
    Tutorial::TutorialScenarioManager::VoteViews _votes;
};

}  // namespace Whitmoor::Scripts::Match::Scene
