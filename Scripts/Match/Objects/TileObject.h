#pragma once
// One tile of the match board: the tile record it shows, its board tile, and its looks: selected
// (the local player's pick), highlighted (the tutorial points at it, a slow pulse) and floating
// (a crimable tile by night, rising and sinking). Owned by the match controller; main thread only.

#include <memory>

#include <glm/glm.hpp>

#include "Platform/Tween/Sequence.h"
#include "Scripts/Match/Entities/TileEntity.h"
#include "Scripts/Match/Tutorial/ITutorialTileObject.h"

namespace Whitmoor::Platform::Engine::Board {
class BoardTile;
}  // namespace Whitmoor::Platform::Engine::Board

namespace Whitmoor::Scripts::Match::Objects {

class TileObject : public Tutorial::ITutorialTileObject {
public:
    static constexpr float BaseHeight = 0.0f;
    static constexpr float FloatHeight = 0.3f;
    static constexpr float FloatDuration = 1.0f;
    static constexpr float HighlightDuration = 0.5f;

    TileObject(std::shared_ptr<Platform::Engine::Board::BoardTile> tile, Entities::TileEntity entity);
    ~TileObject() override;
    TileObject(const TileObject&) = delete;
    TileObject& operator=(const TileObject&) = delete;

    const Entities::TileEntity& GetTileEntity() const override { return _entity; }
    void SetTileEntity(const Entities::TileEntity& entity) { _entity = entity; }
    const std::shared_ptr<Platform::Engine::Board::BoardTile>& Board() const { return _tile; }
    // Where the tile's record puts it on the board.
    glm::vec3 WorldPosition() const;

    void Select();
    void DeSelect();
    bool IsSelected() const { return _selected; }
    void StartHighlighting();
    void EndHighlighting();
    bool IsHighlighting() const { return _isHighlighting; }
    void StartFloating();
    void EndFloating();
    bool IsFloating() const { return _isFloating; }

    // The tutorial's names for the highlight.
    void StartHighlight() override { StartHighlighting(); }
    void StopHighlight() override { EndHighlighting(); }

private:
    void ApplyHighlight(float amount);

    std::shared_ptr<Platform::Engine::Board::BoardTile> _tile;
    Entities::TileEntity _entity;
    std::shared_ptr<Platform::Tween::Sequence> _floatingLoop;
    std::shared_ptr<Platform::Tween::Sequence> _highlightLoop;
    std::shared_ptr<Platform::Tween::Sequence> _settle;
    float _highlight = 0.0f;
    bool _selected = false;
    bool _isHighlighting = false;
    bool _isFloating = false;
};

}  // namespace Whitmoor::Scripts::Match::Objects
