/*
 * Puts one player's token on the board with a red light attached, and animates both. The player's
 * order gives the starting place and the colour. Hopping is a loop the object keeps and plays
 * itself, while stopping it and switching the light are built as sequences for the caller. The
 * destructor takes the figure and the light out of the scene again, so the scene must outlive this
 * object.
 */
#include "Scripts/Match/Objects/DetectiveTokenObject.h"

#include <utility>

#include "Platform/Engine/Board/BoardScene.h"
#include "Platform/Engine/Board/BoardTweens.h"
#include "Platform/Engine/Board/PointLight.h"
#include "Platform/Tween/ValueTween.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Match/Common/Constants.h"

namespace Whitmoor::Scripts::Match::Objects {

namespace Board = Platform::Engine::Board;
using Platform::Tween::Sequence;

DetectiveTokenObject::DetectiveTokenObject(Board::BoardScene& scene, Entities::MatchPlayerEntity player,
                                           Entities::TokenEntity token)
    : _scene(scene), _player(std::move(player)), _token(std::move(token)) {
    _figure = scene.AddToken(glm::vec3(1.0f), GetInitialPosition(_player.Order), "Token" + _player.PlayerId);
    SetColor(_player.Order);
    Board::PointLight light;
    light.position = {0.0f, 1.0f, -0.2f};
    light.color = {1.0f, 0.12f, 0.08f};
    light.intensity = RedLightOff;
    light.range = 2.6f;
    // Ties the light to the figure, so the figure has to be created first. The light exists from
    // the start at its off intensity, and SetRedLightEnable only changes its strength.
    light.follow = _figure;
    _redLight = scene.AddPointLight(light);
}

DetectiveTokenObject::~DetectiveTokenObject() {
    // The loop exists only once StartHopping has been called. It is killed before the figure it
    // moves is removed.
    if (_hoppingLoop) {
        _hoppingLoop->Kill();
    }
    _scene.RemovePointLight(_redLight);
    _scene.Remove(*_figure);
}

glm::vec3 DetectiveTokenObject::GetInitialPosition(int order) {
    return Common::Constants::GetTokenInitialWorldPosition(order);
}

void DetectiveTokenObject::SetColor(int order) {
    const auto& color = Scripts::Common::Shell::WhitmoorColors::GetPlayerColor(order);
    _figure->SetColor({color.r, color.g, color.b});
}

void DetectiveTokenObject::StartHopping() {
    // Built on the first call only; later calls resume the same loop that StopHopping paused.
    if (!_hoppingLoop) {
        _hoppingLoop = Sequence::Create();
        // A weak pointer, so the tween neither keeps the figure alive nor touches it once it is
        // gone.
        std::weak_ptr<Board::BoardToken> weak = _figure;
        // A jump on the spot, from wherever the token stands when each round starts.
        _hoppingLoop->Append(Board::Tweens::JumpTween::Create(
            [weak] {
                auto alive = weak.lock();
                return alive ? alive->Position() : glm::vec3{};
            },
            [weak](glm::vec3 v) {
                if (auto alive = weak.lock()) {
                    auto p = alive->Position();
                    // Only the height is taken from the jump, so a change of x or z made elsewhere
                    // during a hop is kept.
                    alive->SetPosition({p.x, v.y, p.z});
                }
            },
            glm::vec3{0, 0, 0}, HopPower, HopBounces, HopDuration));
        _hoppingLoop->AppendInterval(HopRest);
        _hoppingLoop->SetLoops(Sequence::Forever);
    }
    _isHopping = true;
    _hoppingLoop->Play();
}

std::shared_ptr<Sequence> DetectiveTokenObject::StopHopping() {
    auto sequence = Sequence::Create();
    // Hopping goes on until the sequence reaches this callback, not just until StopHopping is
    // called. The callback captures this, so the object must still exist then. The pause has to
    // come before the drop below, or both would write the height.
    sequence->AppendCallback([this] {
        _isHopping = false;
        if (_hoppingLoop) {
            _hoppingLoop->Pause();
        }
    });
    std::weak_ptr<Board::BoardToken> weak = _figure;
    // Brings a token caught in mid-air down to height 0, starting from the height it has at that
    // time.
    sequence->Append(Board::Tweens::FloatTween::To(
        [weak] {
            auto alive = weak.lock();
            return alive ? alive->Position().y : 0.0f;
        },
        [weak](const float& y) {
            if (auto alive = weak.lock()) {
                auto p = alive->Position();
                alive->SetPosition({p.x, y, p.z});
            }
        },
        0.0f, 0.1f));
    return sequence;
}

std::shared_ptr<Sequence> DetectiveTokenObject::SetRedLightEnable(bool enable) {
    auto sequence = Sequence::Create();
    sequence->Append(
        Board::Tweens::LightIntensity(_redLight, enable ? RedLightOn : RedLightOff, RedLightDuration));
    return sequence;
}

float DetectiveTokenObject::RedLightIntensity() const {
    // Reads the live light, so during a fade the value lies between the off and on levels.
    return _redLight->intensity;
}

}  // namespace Whitmoor::Scripts::Match::Objects
