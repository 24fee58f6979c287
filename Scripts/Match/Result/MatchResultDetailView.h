#pragma once
// One player's breakdown of rank points: the entry cost at their rank, the result, the votes and,
// for a detective, whether their vote was right; each line a label with its value and the points.
// A dialog over the result view, closed by its button. Main thread only.

#include <array>
#include <memory>
#include <string>

#include "Scripts/Common/UI/FadeBaseView.h"
#include "Scripts/Match/Entities/MatchPlayerEntity.h"

namespace Whitmoor::Platform::Engine {
class Button;
class Image;
class Node;
class Text;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::Result {

class MatchResultDetailView : public Scripts::Common::UI::FadeBaseView {
public:
    enum Line { Entry = 0, ResultLine = 1, Votes = 2, YourVote = 3 };

    explicit MatchResultDetailView(std::string name = "MatchResultDetailView");

    // Fills the lines; throws as the ladder does for a rank id outside it. Does not show the view.
    void SetDetail(const Entities::MatchPlayerEntity& player);

    Platform::Engine::Text& NameText() { return *_nameText; }
    Platform::Engine::Node& LineNode(Line line) { return *_lines[line]; }
    Platform::Engine::Text& LineText(Line line) { return *_labels[line]; }
    Platform::Engine::Text& LineNumber(Line line) { return *_numbers[line]; }
    Platform::Engine::Button& CloseButton() { return *_closeButton; }

protected:
    void Awake() override;

private:
    Platform::Engine::Image* _panel = nullptr;
    Platform::Engine::Text* _nameText = nullptr;
    std::array<Platform::Engine::Node*, 4> _lines{};
    std::array<Platform::Engine::Text*, 4> _labels{};
    std::array<Platform::Engine::Text*, 4> _numbers{};
    Platform::Engine::Button* _closeButton = nullptr;
};

}  // namespace Whitmoor::Scripts::Match::Result
