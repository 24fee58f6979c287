#pragma once
// The match scene's board camera and light: the day view keeps the fixed position and tilt of the
// board's size and picks the field of view and lens shift that frame every tile, and every token
// waiting beside the board, inside the part of the screen the heads-up views leave free; the night
// view looks down on a token from just behind it. Poses are plain values, applied at once or
// tweened. Pure functions; scenes on the main thread.

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "Scripts/Match/Entities/TileEntity.h"

namespace Whitmoor::Platform::Engine::Board {
class BoardScene;
class Camera;
}  // namespace Whitmoor::Platform::Engine::Board

namespace Whitmoor::Platform::Tween {
class Sequence;
class TweenRunner;
}  // namespace Whitmoor::Platform::Tween

namespace Whitmoor::Scripts::Match::Board {

class MatchBoardCamera {
public:
    // Room the heads-up views keep for themselves at the edges of the 1920 x 1080 reference canvas:
    // the phase caption and turn banner across the top, the player panels (430 wide when one slides
    // out for its turn) down the left, and a margin at the other two edges for the skip button and
    // the replay counter.
    struct Insets {
        float top = 0.0f;
        float left = 0.0f;
        float bottom = 0.0f;
        float right = 0.0f;
    };
    static constexpr Insets ReservedInsets{150.0f, 450.0f, 70.0f, 70.0f};
    // The board keeps this fraction of the free area's size clear on each side.
    static constexpr float Margin = 0.03f;
    // The window shapes the client is laid out for, width over height: 4:3 tablets to 19.5:9 phones.
    static constexpr float NarrowestAspect = 4.0f / 3.0f;
    static constexpr float WidestAspect = 19.5f / 9.0f;

    struct Pose {
        glm::vec3 position{0.0f};
        // Euler angles, degrees.
        glm::vec3 angles{0.0f};
        float fieldOfView = 60.0f;
        glm::vec2 lensShift{0.0f};
    };

    // The free area of a viewport of that size (any unit; the reference canvas centred in it and
    // scaled to fit, as the canvas is on the window): left, top, right, bottom, top-left origin.
    static glm::vec4 FreeArea(glm::vec2 viewportSize, const Insets& insets = ReservedInsets);
    // What must be in view by day: every tile's block, a token standing on each tile, and the whole
    // figure of the token of each of the seats (orders 0 to numPlayers - 1) at its waiting place
    // beside the board, where tokens stand until first placed.
    static std::vector<glm::vec3> FramedPoints(const std::vector<Entities::TileEntity>& tiles,
                                               int numPlayers);

    // The day camera of these tiles and the tokens of that many seats (throws for a board of no
    // known size, as the day position does).
    static Pose Midday(const std::vector<Entities::TileEntity>& tiles, int numPlayers, bool isTablet,
                       glm::vec2 viewportSize, const Insets& insets = ReservedInsets);
    // The night close-up of the token at that world position, which it puts in the middle of the
    // free area's width.
    static Pose Night(glm::vec3 tokenWorldPosition, glm::vec2 viewportSize,
                      const Insets& insets = ReservedInsets);

    static void Apply(Platform::Engine::Board::Camera& camera, const Pose& pose);
    // Position, angles, field of view and lens shift together, over `duration` seconds. Built, not
    // played.
    static std::shared_ptr<Platform::Tween::Sequence> MoveTo(
        const std::shared_ptr<Platform::Engine::Board::BoardScene>& scene, const Pose& pose, float duration,
        Platform::Tween::TweenRunner& runner);

    // The directional light's tilt and the intensities of day and night (from which the scene
    // reckons its darkness); the light starts at `night`'s intensity.
    static void SetUpLight(Platform::Engine::Board::BoardScene& scene, bool night);
    static float LightIntensity(bool night);
};

}  // namespace Whitmoor::Scripts::Match::Board
