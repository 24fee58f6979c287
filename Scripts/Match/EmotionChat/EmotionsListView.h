#pragma once
// The grid of stamp buttons, one per stamp picture in picture order; pressing button i raises
// EmotionClicked with i. Main thread only.
#include <string>
#include <vector>

#include "Platform/Engine/Core/Event.h"
#include "Platform/Engine/Render/Sprite.h"
#include "Platform/Engine/Scene/Node.h"

namespace Whitmoor::Platform::Engine {
class Button;
class GridLayout;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::EmotionChat {

class EmotionsListView : public Platform::Engine::Node {
public:
    static constexpr int Columns = 3;
    static constexpr float CellSize = 100.0f;
    static constexpr float Spacing = 10.0f;
    static constexpr float Padding = 16.0f;

    explicit EmotionsListView(std::string name = "EmotionsListView");

    // Replaces the buttons by one per picture.
    void SetEmotions(const std::vector<Platform::Engine::Sprite>& sprites);
    // The size the grid needs for that many stamps.
    static glm::vec2 SizeFor(std::size_t count);

    const std::vector<Platform::Engine::Button*>& EmotionButtons() const { return _emotionButtons; }
    // The stamp number of the button pressed.
    Platform::Engine::Event<int> EmotionClicked;

private:
    Platform::Engine::GridLayout* _grid = nullptr;
    std::vector<Platform::Engine::Button*> _emotionButtons;
};

}  // namespace Whitmoor::Scripts::Match::EmotionChat
