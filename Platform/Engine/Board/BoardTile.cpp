/*
 * Keeps selection and highlight as separate flags and reapplies the look after each change, so
 * clearing one brings back the other's.
 */
#include "Platform/Engine/Board/BoardTile.h"

#include <utility>

namespace Whitmoor::Platform::Engine::Board {

BoardTile::BoardTile(std::string name, std::string tag) : BoardObject(std::move(name), std::move(tag)) {}

void BoardTile::SetSelected(bool selected) {
    _selected = selected;
    Refresh();
}

void BoardTile::SetHighlighted(bool highlighted) {
    _highlighted = highlighted;
    Refresh();
}

void BoardTile::Refresh() {
    // Each branch sets both tint and emission, leaving nothing of the previous state behind.
    if (_selected) {
        SetTint(SelectedTint);
        SetEmission(SelectedEmission);
    } else if (_highlighted) {
        SetTint(HighlightedTint);
        SetEmission(HighlightedEmission);
    } else {
        SetTint(glm::vec3(1.0f));
        SetEmission(glm::vec3(0.0f));
    }
}

}  // namespace Whitmoor::Platform::Engine::Board
