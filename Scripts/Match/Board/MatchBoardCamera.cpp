// The rules' records first: their headers look names up in a way that a scene header included
// before them would capture.
#include "Scripts/Match/Common/Constants.h"

#include "Scripts/Match/Board/MatchBoardCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Platform/Engine/Board/BoardMeshes.h"
#include "Platform/Engine/Board/BoardScene.h"
#include "Platform/Engine/Board/BoardTweens.h"
#include "Platform/Engine/Board/Camera.h"
#include "Platform/Engine/Render/CanvasScaler.h"
#include "Platform/Tween/Sequence.h"

namespace Whitmoor::Scripts::Match::Board {

namespace Engine = Platform::Engine;
using Common::Constants;

namespace {

// The free area in normalised device coordinates (x right, y up, -1..1): left, bottom, right, top.
glm::vec4 FreeAreaNdc(glm::vec2 viewportSize, const MatchBoardCamera::Insets& insets, float margin) {
    const glm::vec4 area = MatchBoardCamera::FreeArea(viewportSize, insets);
    const float mx = (area.z - area.x) * margin;
    const float my = (area.w - area.y) * margin;
    return {(area.x + mx) / viewportSize.x * 2.0f - 1.0f, 1.0f - (area.w - my) / viewportSize.y * 2.0f,
            (area.z - mx) / viewportSize.x * 2.0f - 1.0f, 1.0f - (area.y + my) / viewportSize.y * 2.0f};
}

}  // namespace

glm::vec4 MatchBoardCamera::FreeArea(glm::vec2 viewportSize, const Insets& insets) {
    // Works in hundredths of the viewport's unit, so that small sizes round no worse than large ones.
    Engine::CanvasScaler scaler;
    const glm::vec2 fine = viewportSize * 100.0f;
    scaler.SetOutputSize(glm::ivec2(glm::round(fine)));
    const glm::vec2 reference = scaler.ReferenceSize();
    const glm::vec2 topLeft = scaler.CanvasToPixel({insets.left, reference.y - insets.top}) / 100.0f;
    const glm::vec2 bottomRight = scaler.CanvasToPixel({reference.x - insets.right, insets.bottom}) / 100.0f;
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

std::vector<glm::vec3> MatchBoardCamera::FramedPoints(const std::vector<Entities::TileEntity>& tiles,
                                                      int numPlayers) {
    using Engine::Board::BoardMeshes;
    const float h = BoardMeshes::TileHalfSize;
    std::vector<glm::vec3> points;
    points.reserve(tiles.size() * 9 + static_cast<std::size_t>(std::max(numPlayers, 0)) * 8);
    for (const auto& tile : tiles) {
        const glm::vec3 centre = tile.Position.GetWorldPosition();
        for (const float y : {0.0f, -BoardMeshes::TileThickness}) {
            for (const glm::vec2 corner :
                 {glm::vec2(-h, -h), glm::vec2(h, -h), glm::vec2(h, h), glm::vec2(-h, h)}) {
                points.push_back(centre + glm::vec3(corner.x, y, corner.y));
            }
        }
        points.push_back(centre + glm::vec3(0.0f, BoardMeshes::TokenHeight, 0.0f));
    }
    // The waiting tokens stand behind the back row, left of the first column, so they reach out of
    // the board's frame towards the top bar and the player panels: all of each figure must show.
    static const auto figure = [] {
        const auto mesh = BoardMeshes::Token(glm::vec3(1.0f));
        return std::pair{mesh.boundsMin, mesh.boundsMax};
    }();
    for (int order = 0; order < numPlayers; ++order) {
        const glm::vec3 base = Constants::GetTokenInitialWorldPosition(order);
        for (int corner = 0; corner < 8; ++corner) {
            points.push_back(base + glm::vec3((corner & 1) != 0 ? figure.second.x : figure.first.x,
                                              (corner & 2) != 0 ? figure.second.y : figure.first.y,
                                              (corner & 4) != 0 ? figure.second.z : figure.first.z));
        }
    }
    return points;
}

MatchBoardCamera::Pose MatchBoardCamera::Midday(const std::vector<Entities::TileEntity>& tiles,
                                                int numPlayers, bool isTablet, glm::vec2 viewportSize,
                                                const Insets& insets) {
    Pose pose;
    pose.position = Constants::GetMiddayCameraPosition(tiles, isTablet);
    pose.angles = {Constants::CameraMiddayAngleX, 0.0f, 0.0f};
    Engine::Board::Camera camera;
    camera.SetPosition(pose.position);
    camera.SetEulerAngles(pose.angles);
    const float aspect = viewportSize.y > 0.0f ? viewportSize.x / viewportSize.y : 1.0f;

    // On the image plane at unit distance (x already divided by the aspect), the board with its
    // waiting tokens spans low..high; a field of view whose half-height tangent is t shows it at
    // low / t .. high / t in device coordinates, moved by the lens shift. The tightest t that fits
    // both ways wins and the shift centres the picture in the free area. The position and tilt stay
    // fixed, so that area always has room for the tokens too: they never need to sit under the
    // player panels down the left or the caption at the top.
    glm::vec2 low(std::numeric_limits<float>::max());
    glm::vec2 high(std::numeric_limits<float>::lowest());
    for (const glm::vec3 point : FramedPoints(tiles, numPlayers)) {
        const glm::vec3 c = camera.ToCameraSpace(point);
        const float z = std::max(c.z, Engine::Board::Camera::NearPlane);
        const glm::vec2 p(c.x / (z * aspect), c.y / z);
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    if (tiles.empty()) {
        return pose;
    }
    const glm::vec4 free = FreeAreaNdc(viewportSize, insets, Margin);
    const glm::vec2 freeSize(free.z - free.x, free.w - free.y);
    const glm::vec2 span = high - low;
    const float t = std::max(span.x / freeSize.x, span.y / freeSize.y);
    pose.fieldOfView = glm::degrees(2.0f * std::atan(t));
    const glm::vec2 freeCentre(free.x + free.z, free.y + free.w);
    pose.lensShift = (freeCentre - (low + high) / t) * 0.5f;
    return pose;
}

MatchBoardCamera::Pose MatchBoardCamera::Night(glm::vec3 tokenWorldPosition, glm::vec2 viewportSize,
                                               const Insets& insets) {
    Pose pose;
    pose.position =
        Constants::GetTokenCameraPosition({tokenWorldPosition.x, tokenWorldPosition.y, tokenWorldPosition.z});
    pose.angles = {Constants::CameraNightAngleX, 0.0f, 0.0f};
    pose.fieldOfView = Engine::Board::Camera::DefaultFieldOfView;
    const glm::vec4 free = FreeAreaNdc(viewportSize, insets, 0.0f);
    // The token is straight ahead across: only the horizontal shift moves it.
    pose.lensShift = {(free.x + free.z) * 0.5f, 0.0f};
    return pose;
}

void MatchBoardCamera::Apply(Engine::Board::Camera& camera, const Pose& pose) {
    camera.SetPosition(pose.position);
    camera.SetEulerAngles(pose.angles);
    camera.SetFieldOfView(pose.fieldOfView);
    camera.SetLensShift(pose.lensShift);
}

std::shared_ptr<Platform::Tween::Sequence> MatchBoardCamera::MoveTo(
    const std::shared_ptr<Engine::Board::BoardScene>& scene, const Pose& pose, float duration,
    Platform::Tween::TweenRunner& runner) {
    namespace Tweens = Engine::Board::Tweens;
    auto sequence = Platform::Tween::Sequence::Create(runner);
    sequence->Append(Tweens::CameraMove(scene, pose.position, duration));
    sequence->Join(Tweens::CameraRotate(scene, pose.angles, duration));
    sequence->Join(Tweens::CameraFieldOfView(scene, pose.fieldOfView, duration));
    sequence->Join(Tweens::CameraLensShift(scene, pose.lensShift, duration));
    return sequence;
}

void MatchBoardCamera::SetUpLight(Engine::Board::BoardScene& scene, bool night) {
    scene.SetDayNightIntensities(Constants::LightIntensityMidday, Constants::LightIntensityNight);
    scene.Light().angles.x = Constants::LightAngleX;
    scene.Light().intensity = LightIntensity(night);
}

float MatchBoardCamera::LightIntensity(bool night) {
    return night ? Constants::LightIntensityNight : Constants::LightIntensityMidday;
}

}  // namespace Whitmoor::Scripts::Match::Board
