#pragma once
// A tile of the board: white normally, warm when selected (the player's pick) and pale blue when
// highlighted (pointed out to the player); selected wins when both are set. Both also give it a
// light of its own, so the state reads at night. Main thread only.

#include <string>

#include "Platform/Engine/Board/BoardObject.h"

namespace Whitmoor::Platform::Engine::Board {

class BoardTile : public BoardObject {
public:
    static constexpr const char* DefaultTag = "Tile";
    static constexpr glm::vec3 SelectedTint{1.0f, 0.72f, 0.38f};
    static constexpr glm::vec3 SelectedEmission{0.32f, 0.16f, 0.02f};
    static constexpr glm::vec3 HighlightedTint{0.62f, 0.86f, 1.0f};
    static constexpr glm::vec3 HighlightedEmission{0.06f, 0.16f, 0.28f};

    explicit BoardTile(std::string name = {}, std::string tag = DefaultTag);

    bool IsSelected() const { return _selected; }
    void SetSelected(bool selected);
    bool IsHighlighted() const { return _highlighted; }
    void SetHighlighted(bool highlighted);

private:
    void Refresh();

    bool _selected = false;
    bool _highlighted = false;
};

}  // namespace Whitmoor::Platform::Engine::Board
