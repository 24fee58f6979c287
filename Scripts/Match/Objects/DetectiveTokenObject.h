#pragma once
// One player's detective token on the match board: the player, a copy of their token record
// (whose position is always where the object stands), the figure in the seat's colour with its
// anchors for the heads-up layer, Jack's red night light and the hopping of the turn player.
// Owned by the match controller; main thread only.

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "Platform/Engine/Board/BoardToken.h"
#include "Platform/Tween/Sequence.h"
#include "Scripts/Match/AI/IDetectiveTokenObject.h"
#include "Scripts/Match/Entities/MatchPlayerEntity.h"
#include "Scripts/Match/Entities/TokenEntity.h"

namespace Whitmoor::Platform::Engine::Board {
class BoardScene;
struct PointLight;
}  // namespace Whitmoor::Platform::Engine::Board

namespace Whitmoor::Scripts::Match::Objects {

class DetectiveTokenObject : public AI::IDetectiveTokenObject {
public:
    static constexpr float RedLightOn = 5.0f;
    static constexpr float RedLightOff = 0.0f;
    static constexpr float RedLightDuration = 1.0f;
    static constexpr float HopPower = 0.5f;
    static constexpr int HopBounces = 2;
    static constexpr float HopDuration = 1.0f;
    static constexpr float HopRest = 0.75f;

    DetectiveTokenObject(Platform::Engine::Board::BoardScene& scene, Entities::MatchPlayerEntity player,
                         Entities::TokenEntity token);
    ~DetectiveTokenObject() override;
    DetectiveTokenObject(const DetectiveTokenObject&) = delete;
    DetectiveTokenObject& operator=(const DetectiveTokenObject&) = delete;

    const std::string& GetPlayerId() const override { return _player.PlayerId; }
    const Entities::MatchPlayerEntity& Player() const { return _player; }
    const Entities::TokenEntity& Token() const { return _token; }
    void SetTokenPosition(const Entities::PositionEntity& position) { _token.Position = position; }
    const std::shared_ptr<Platform::Engine::Board::BoardToken>& Board() const { return _figure; }

    // Where a token of a seat waits beside the board, spread so the waiting tokens do not overlap.
    static glm::vec3 GetInitialPosition(int order);
    glm::vec3 Anchor(Platform::Engine::Board::TokenAnchor anchor) const { return _figure->Anchor(anchor); }

    void SetColor(int order);
    void StartHopping();
    // Pauses the hopping and settles onto the ground over 0.1 s. Built, not played.
    std::shared_ptr<Platform::Tween::Sequence> StopHopping();
    bool IsHopping() const { return _isHopping; }
    // Fades the red light on or off over 1 s. Built, not played.
    std::shared_ptr<Platform::Tween::Sequence> SetRedLightEnable(bool enable);
    float RedLightIntensity() const;

private:
    Platform::Engine::Board::BoardScene& _scene;
    Entities::MatchPlayerEntity _player;
    Entities::TokenEntity _token;
    std::shared_ptr<Platform::Engine::Board::BoardToken> _figure;
    std::shared_ptr<Platform::Engine::Board::PointLight> _redLight;
    std::shared_ptr<Platform::Tween::Sequence> _hoppingLoop;
    bool _isHopping = false;
};

}  // namespace Whitmoor::Scripts::Match::Objects
