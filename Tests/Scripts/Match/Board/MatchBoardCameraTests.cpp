/*
 * Checks where the match camera puts the board on screen by projecting real points through it.
 * Midday and Night compute a pose, Apply puts it on a camera, and the projected points are
 * compared with FreeArea, the part of the window that panels and bars leave open. The day test
 * goes through each combination of map, window shape and tablet setting. The last test plays the
 * move from day to night on a hand-driven runner and then checks the light.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

// The rules' records first: their headers look names up in a way that a scene header included
// before them would capture.
#include "Scripts/Match/Common/LocalMatchGenerator.h"

#include "Platform/Engine/Board/BoardMeshes.h"
#include "Platform/Engine/Board/BoardScene.h"
#include "Platform/Engine/Board/Camera.h"
#include "Platform/Tween/Sequence.h"
#include "Platform/Tween/TweenRunner.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Match/Board/MatchBoardCamera.h"
#include "Scripts/Match/Common/Constants.h"

namespace Whitmoor::Scripts::Match::Board {
namespace {

using Common::Constants;
using Common::LocalMatchGenerator;
using Platform::Engine::Board::Camera;
using MapType = Title::Common::Rules::MapType;

constexpr std::array<MapType, 8> AllMaps{MapType::Map4A, MapType::Map5A, MapType::Map6A, MapType::Map6B,
                                         MapType::Map6C, MapType::Map6D, MapType::Map6E, MapType::Map6F};

// A window to test: the name goes into failure messages, the size is that of the viewport.
struct Shape {
    const char* name;
    glm::vec2 size;
};

// The reference canvas and the narrowest and widest windows the client is laid out for.
const std::array<Shape, 3> Shapes{Shape{"16:9", {1920, 1080}},
                                  Shape{"narrowest", {1080 * MatchBoardCamera::NarrowestAspect, 1080}},
                                  Shape{"widest", {1080 * MatchBoardCamera::WidestAspect, 1080}}};

// Every vertex of a token's figure standing at each seat's waiting place beside the board.
std::vector<glm::vec3> WaitingFigures(int numPlayers) {
    // The figure is built once around its own origin; adding a seat's position to each vertex
    // places it beside the board.
    const auto figure = Platform::Engine::Board::BoardMeshes::Token(glm::vec3(1.0f));
    std::vector<glm::vec3> points;
    for (int order = 0; order < numPlayers; ++order) {
        const glm::vec3 base = Constants::GetTokenInitialWorldPosition(order);
        for (const auto& part : figure.parts) {
            for (const auto& triangle : part.triangles) {
                for (const glm::vec3 point : triangle.points) {
                    points.push_back(base + point);
                }
            }
        }
    }
    return points;
}

TEST(MatchBoardCameraTest, EveryMapAndItsWaitingTokensLieWholeAndLargeInTheFreeAreaOnEveryWindowShape) {
    for (const MapType map : AllMaps) {
        const auto tiles = LocalMatchGenerator::MakeTiles(map);
        // Twice as many tiles as players.
        const int numPlayers = static_cast<int>(tiles.size()) / 2;
        // The board and the waiting figures are kept apart, so that a failure can name the group
        // that left the free area.
        const auto board = MatchBoardCamera::FramedPoints(tiles, 0);
        const auto waiting = WaitingFigures(numPlayers);
        for (const Shape& shape : Shapes) {
            for (const bool tablet : {false, true}) {
                // Eight maps, three shapes and two tablet settings make 48 poses, and this text
                // tells which one failed.
                const std::string where =
                    fmt::format("map {} at {}{}", Scripts::Common::Extensions::GetDescription(map),
                                shape.name, tablet ? " on a tablet" : "");
                const auto pose = MatchBoardCamera::Midday(tiles, numPlayers, tablet, shape.size);
                // Position and angles are compared exactly because the fit must not touch them.
                // That leaves the pose's field of view and lens shift to bring the board into the
                // free area.
                EXPECT_EQ(pose.position,
                          [&] {
                              const auto p = Constants::GetMiddayCameraPosition(tiles, tablet);
                              return glm::vec3(p.x, p.y, p.z);
                          }())
                    << where << ": the day position is fixed";
                EXPECT_EQ(pose.angles, glm::vec3(Constants::CameraMiddayAngleX, 0, 0)) << where;
                Camera camera;
                // This has to be the size the pose was computed for, since the projected points
                // are compared with a free area of that same size.
                camera.SetViewportSize(shape.size);
                MatchBoardCamera::Apply(camera, pose);
                // Here x and y are the left and top edges, z and w the right and bottom ones, with
                // y growing downwards.
                const glm::vec4 free = MatchBoardCamera::FreeArea(shape.size);
                // The corners start inside out, so that the first projected point sets both of
                // them.
                glm::vec2 low(1e9f);
                glm::vec2 high(-1e9f);
                for (const auto& [what, points] :
                     {std::pair{"the board", &board}, std::pair{"a waiting token", &waiting}}) {
                    glm::vec2 groupLow(1e9f);
                    glm::vec2 groupHigh(-1e9f);
                    for (const glm::vec3 point : *points) {
                        const auto p = camera.WorldToViewport(point);
                        // Asserted rather than expected, because the next lines read the value and
                        // a point behind the camera has none.
                        ASSERT_TRUE(p.has_value()) << where << ": " << what << " is behind the camera";
                        groupLow = glm::min(groupLow, glm::vec2(*p));
                        groupHigh = glm::max(groupHigh, glm::vec2(*p));
                    }
                    EXPECT_GE(groupLow.x, free.x) << where << ": " << what << " runs under the player panels";
                    EXPECT_LE(groupHigh.x, free.z) << where << ": " << what << " runs off the right edge";
                    EXPECT_GE(groupLow.y, free.y) << where << ": " << what << " runs under the top bar";
                    EXPECT_LE(groupHigh.y, free.w) << where << ": " << what << " runs off the bottom edge";
                    low = glm::min(low, groupLow);
                    high = glm::max(high, groupHigh);
                }
                // Fitted, not merely shrunk: one direction fills the free area but for its margins.
                const float fill =
                    std::max((high.x - low.x) / (free.z - free.x), (high.y - low.y) / (free.w - free.y));
                EXPECT_GT(fill, 0.9f) << where << " is smaller than it could be";
            }
        }
    }
}

TEST(MatchBoardCameraTest, FreeAreaKeepsTheInsetsOfTheCanvasCentredInTheViewport) {
    const glm::vec4 reference = MatchBoardCamera::FreeArea({1920, 1080});
    const auto& insets = MatchBoardCamera::ReservedInsets;
    EXPECT_NEAR(reference.x, insets.left, 0.01f);
    EXPECT_NEAR(reference.y, insets.top, 0.01f);
    // The right and bottom insets are measured from the far edges, while the area holds
    // coordinates from the top left.
    EXPECT_NEAR(reference.z, 1920 - insets.right, 0.01f);
    EXPECT_NEAR(reference.w, 1080 - insets.bottom, 0.01f);
    // A wider window shows the canvas in its middle: the free area moves right by half the extra.
    const glm::vec4 wide = MatchBoardCamera::FreeArea({2340, 1080});
    // The extra width is 2340 - 1920 = 420, of which 210 lie on the left. The scale stays 1
    // because the height is unchanged.
    EXPECT_NEAR(wide.x, insets.left + 210.0f, 0.01f);
    EXPECT_NEAR(wide.w, reference.w, 0.01f);
    // A smaller window scales it.
    const glm::vec4 half = MatchBoardCamera::FreeArea({960, 540});
    EXPECT_NEAR(half.x, insets.left / 2.0f, 0.01f);
    EXPECT_NEAR(half.w, reference.w / 2.0f, 0.01f);
}

TEST(MatchBoardCameraTest, NightLooksDownOnTheTokenFromBehindItInTheMiddleOfTheFreeArea) {
    const glm::vec3 token(2.0f, 0.0f, -1.0f);
    const glm::vec2 size(1920, 1080);
    const auto pose = MatchBoardCamera::Night(token, size);
    // The camera stands 0.9 above the token and 1.25 behind it along z: for the token at (2, 0,
    // -1) that is (2, 0.9, -2.25).
    EXPECT_EQ(pose.position, token + glm::vec3(0.0f, 0.9f, -1.25f));
    EXPECT_EQ(pose.angles, glm::vec3(Constants::CameraNightAngleX, 0, 0));
    Camera camera;
    camera.SetViewportSize(size);
    MatchBoardCamera::Apply(camera, pose);
    const glm::vec4 free = MatchBoardCamera::FreeArea(size);
    const auto at = camera.WorldToViewport(token);
    ASSERT_TRUE(at.has_value());
    // The camera stands straight behind the token, which alone would show it in the middle of the
    // window. The lens shift has to move it to the middle of the free area; vertically it only has
    // to lie inside.
    EXPECT_NEAR(at->x, (free.x + free.z) / 2.0f, 0.5f);
    EXPECT_GT(at->y, free.y);
    EXPECT_LT(at->y, free.w);
    // Taps still land where the shifted picture shows things.
    const auto ray = camera.ViewportPointToRay({at->x, at->y});
    EXPECT_NEAR(glm::distance(ray.At(glm::distance(pose.position, token)), token), 0.0f, 1e-3f);
}

TEST(MatchBoardCameraTest, MoveToTweensThePoseWholeAndLightFollowsDayAndNight) {
    auto scene = std::make_shared<Platform::Engine::Board::BoardScene>();
    const auto tiles = LocalMatchGenerator::MakeTiles(MapType::Map6C);
    const auto day = MatchBoardCamera::Midday(tiles, 6, false, {1920, 1080});
    // The move starts from what the scene's camera holds, so the day pose has to be applied before
    // it.
    MatchBoardCamera::Apply(scene->Camera(), day);
    const auto night = MatchBoardCamera::Night({0, 0, 1}, {1920, 1080});
    Platform::Tween::TweenRunner runner;
    auto sequence = MatchBoardCamera::MoveTo(scene, night, 2.0f, runner);
    sequence->Play();
    // Halfway through the 2 s the field of view must lie strictly between its two ends, which also
    // requires the day and night values to differ.
    runner.Update(1.0);
    const Camera& camera = scene->Camera();
    EXPECT_GT(camera.FieldOfView(), std::min(day.fieldOfView, night.fieldOfView));
    EXPECT_LT(camera.FieldOfView(), std::max(day.fieldOfView, night.fieldOfView));
    // This makes 2.5 s in all, half a second more than the move takes, so the camera has to stop
    // at the night pose instead of running past it.
    runner.Update(1.5);
    EXPECT_LT(glm::distance(camera.Position(), night.position), 1e-4f);
    EXPECT_LT(glm::distance(camera.EulerAngles(), night.angles), 1e-4f);
    EXPECT_NEAR(camera.FieldOfView(), night.fieldOfView, 1e-4f);
    EXPECT_LT(glm::distance(camera.LensShift(), night.lensShift), 1e-5f);

    MatchBoardCamera::SetUpLight(*scene, true);
    EXPECT_FLOAT_EQ(scene->Light().intensity, Constants::LightIntensityNight);
    EXPECT_FLOAT_EQ(scene->Darkness(), 1.0f);
    EXPECT_FLOAT_EQ(scene->Light().angles.x, Constants::LightAngleX);
    // Only the intensity is changed here and the darkness still drops to 0, so it follows from the
    // light and is not a separate state that SetUpLight has to reset.
    scene->Light().intensity = MatchBoardCamera::LightIntensity(false);
    EXPECT_FLOAT_EQ(scene->Darkness(), 0.0f);
}

}  // namespace
}  // namespace Whitmoor::Scripts::Match::Board
