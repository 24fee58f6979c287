/*
 * Drives a board tile's looks with three kinds of tween: an endless pulse of tint and emission, a
 * one-second fade that ends the pulse, and an endless rise and sink. Pulse and fade both write
 * through ApplyHighlight, which remembers the strength but leaves the tile unpainted while it is
 * selected. The two loops are built on their first start and then paused and replayed. Pulse and
 * fade callbacks hold a bare this, so the destructor has to kill their sequences; the height
 * tweens hold the tile weakly instead.
 */
#include "Scripts/Match/Objects/TileObject.h"

#include <utility>

#include "Platform/Engine/Board/BoardTile.h"
#include "Platform/Tween/ValueTween.h"

namespace Whitmoor::Scripts::Match::Objects {

namespace {

using FloatTween = Platform::Tween::ValueTween<float>;
using Platform::Tween::Ease;
using Platform::Tween::Sequence;

constexpr glm::vec3 White{1.0f};
constexpr glm::vec3 Yellow{1.0f, 0.86f, 0.3f};

// The tile's height, held weakly: a tile dropped from the board mid-tween is no longer moved.
std::shared_ptr<FloatTween> Height(const std::shared_ptr<Platform::Engine::Board::BoardTile>& tile, float to,
                                   float duration) {
    std::weak_ptr<Platform::Engine::Board::BoardTile> weak = tile;
    return FloatTween::To(
        [weak] {
            auto alive = weak.lock();
            return alive ? alive->Position().y : 0.0f;
        },
        [weak](const float& y) {
            if (auto alive = weak.lock()) {
                // Only y is replaced, so a change of x or z made during the tween is kept.
                auto p = alive->Position();
                p.y = y;
                alive->SetPosition(p);
            }
        },
        to, duration);
}

}  // namespace

TileObject::TileObject(std::shared_ptr<Platform::Engine::Board::BoardTile> tile, Entities::TileEntity entity)
    : _tile(std::move(tile)), _entity(entity) {}

TileObject::~TileObject() {
    for (auto* loop : {&_floatingLoop, &_highlightLoop, &_settle}) {
        if (*loop) {
            (*loop)->Kill();
        }
    }
}

glm::vec3 TileObject::WorldPosition() const {
    const auto world = _entity.Position.GetWorldPosition();
    return {world.x, world.y, world.z};
}

void TileObject::ApplyHighlight(float amount) {
    // Stored even while selected, so that DeSelect can paint the strength a fade has reached in
    // the meantime.
    _highlight = amount;
    if (_selected) {
        return;
    }
    // A linear blend per channel: at amount 0.5 the blue is 1 + (0.3 - 1) * 0.5 = 0.65, and at 0
    // the tile is plain white without emission.
    _tile->SetTint(White + (Yellow - White) * amount);
    _tile->SetEmission(Platform::Engine::Board::BoardTile::SelectedEmission * amount);
}

void TileObject::Select() {
    if (_isHighlighting && _highlightLoop) {
        _highlightLoop->Pause();
    }
    _selected = true;
    _tile->SetSelected(true);
}

void TileObject::DeSelect() {
    _selected = false;
    _tile->SetSelected(false);
    ApplyHighlight(_highlight);
    if (_isHighlighting && _highlightLoop) {
        _highlightLoop->Play();
    }
}

void TileObject::StartHighlighting() {
    if (!_highlightLoop) {
        _highlightLoop = Sequence::Create();
        auto set = [this](const float& v) { ApplyHighlight(v); };
        _highlightLoop->Append(FloatTween::FromTo(0.0f, 1.0f, set, HighlightDuration));
        _highlightLoop->Append(FloatTween::FromTo(1.0f, 0.0f, set, HighlightDuration));
        _highlightLoop->SetLoops(Sequence::Forever);
    }
    // A fade left from EndHighlighting would write the same strength as the pulse, so it goes
    // first.
    if (_settle) {
        _settle->Kill();
        _settle.reset();
    }
    _isHighlighting = true;
    _highlightLoop->Play();
}

void TileObject::EndHighlighting() {
    _isHighlighting = false;
    if (_highlightLoop) {
        _highlightLoop->Pause();
    }
    if (_settle) {
        _settle->Kill();
    }
    _settle = Sequence::Create();
    _settle->Append(FloatTween::To([this] { return _highlight; },
                                   [this](const float& v) { ApplyHighlight(v); }, 0.0f, 1.0f));
    _settle->Play();
}

void TileObject::StartFloating() {
    if (!_floatingLoop) {
        _floatingLoop = Sequence::Create();
        _floatingLoop->Append(Height(_tile, FloatHeight, FloatDuration)->SetEase(Ease::InOutSine));
        _floatingLoop->Append(Height(_tile, BaseHeight, FloatDuration)->SetEase(Ease::InOutSine));
        _floatingLoop->SetLoops(Sequence::Forever);
    }
    _isFloating = true;
    _floatingLoop->Play();
}

void TileObject::EndFloating() {
    // Also keeps the Pause below off a null loop, since the loop exists only once StartFloating
    // has run.
    if (!_isFloating) {
        return;
    }
    _isFloating = false;
    _floatingLoop->Pause();
    auto sink = Sequence::Create();
    sink->Append(Height(_tile, BaseHeight, FloatDuration)->SetEase(Ease::InOutSine));
    sink->Play();
}

}  // namespace Whitmoor::Scripts::Match::Objects
