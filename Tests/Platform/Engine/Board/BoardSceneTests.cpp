/*
 * Exercises the board without drawing anything: lighting, ray picking, token anchors, tile tints,
 * tweens and fog. The lighting tests change a scene's light and then take a new Lighting from it,
 * since Lighting::From reads the scene at the time of the call. The picking tests cast vertical
 * rays whose hits can be worked out by hand. The tween tests drive a TweenRunner with fixed time
 * steps, so results do not depend on the clock.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Engine/Board/BoardMeshes.h"
#include "Platform/Engine/Board/BoardScene.h"
#include "Platform/Engine/Board/BoardTile.h"
#include "Platform/Engine/Board/BoardToken.h"
#include "Platform/Engine/Board/BoardTweens.h"
#include "Platform/Engine/Board/Lighting.h"
#include "Platform/Tween/Sequence.h"
#include "Platform/Tween/TweenRunner.h"

namespace Whitmoor::Platform::Engine::Board {
namespace {

// A lit face well away from every lamp: only the ambient and the directional light reach it.
glm::vec3 ShadeOpenGround(BoardScene& scene, float intensity, glm::vec3 normal) {
    // The intensity stays set on the scene after the call, so a later reading of the scene sees
    // the last value passed.
    scene.Light().intensity = intensity;
    Material stone;
    stone.albedo = {0.5f, 0.5f, 0.5f};
    return Lighting::From(scene).Shade({40.0f, 0.0f, 40.0f}, normal, stone, glm::vec3(1.0f), glm::vec3(0.0f));
}

TEST(BoardLightTest, DayAndNightShadeFacesByTheLightsIntensity) {
    BoardScene scene;
    scene.SetDayNightIntensities(1.5f, 0.15f);
    scene.AddTile({0, 0, 0}, 0);
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // The 0.5 is the albedo ShadeOpenGround gives its stone. The two must change together, or the
    // subtraction below no longer leaves only the direct light.
    const glm::vec3 ambientOnly = scene.Ambient() * 0.5f;
    const glm::vec3 day = ShadeOpenGround(scene, 1.5f, up) - ambientOnly;
    const glm::vec3 night = ShadeOpenGround(scene, 0.15f, up) - ambientOnly;
    ASSERT_GT(night.r, 0.0f);
    // 1.5 / 0.15 = 10, the ratio of the two intensities passed in.
    EXPECT_NEAR(day.r / night.r, 10.0f, 1e-3f) << "the direct light scales with the intensity";
    EXPECT_NEAR(day.g / night.g, 10.0f, 1e-3f);

    // The two minus signs cancel, leaving the unit direction in which the light travels. A face
    // with that normal has its back to the light.
    const glm::vec3 away = -glm::normalize(-scene.Light().Direction());
    EXPECT_EQ(ShadeOpenGround(scene, 1.5f, away), ShadeOpenGround(scene, 0.15f, away))
        << "a face turned from the light gets the ambient alone, by day and by night";
}

TEST(BoardLightTest, LampsAndWindowsComeOnAsItGrowsDark) {
    BoardScene scene;
    scene.SetDayNightIntensities(1.5f, 0.15f);
    scene.AddTile({0, 0, 0}, 0);
    scene.Light().intensity = 1.5f;
    // The intensity equals the day value set above, which is darkness 0; the night value further
    // down gives exactly 1.
    EXPECT_EQ(scene.Darkness(), 0.0f);
    const Lighting day = Lighting::From(scene);
    EXPECT_TRUE(day.sources.empty()) << "the tile's lamp is off by day";
    scene.Light().intensity = 0.15f;
    EXPECT_EQ(scene.Darkness(), 1.0f);
    const Lighting night = Lighting::From(scene);
    ASSERT_EQ(night.sources.size(), 1u);
    // Measured at the tile's own place, where its lamp reaches, unlike the far-off point used by
    // ShadeOpenGround.
    const glm::vec3 square = night.Incoming({0.0f, 0.0f, 0.0f}, {0, 1, 0});
    EXPECT_GT(square.r, night.ambient.r + 0.3f) << "the square is lit by its lamps at night";
    EXPECT_GT(night.emissionScale, day.emissionScale) << "lit windows glow brighter at night";
}

TEST(BoardLightTest, APointLightFollowsItsToken) {
    BoardScene scene;
    auto token = scene.AddToken({0.3f, 0.2f, 0.1f}, {2.0f, 0.0f, 1.0f});
    PointLight red;
    red.position = {0.0f, 1.0f, 0.0f};
    red.color = {1.0f, 0.0f, 0.0f};
    // With a token to follow, the light's position acts as an offset from it: (0, 1, 0) on a token
    // at (-2, 0, 3) gives (-2, 1, 3).
    red.follow = token;
    scene.AddPointLight(red);
    // Moved after the light was added, which shows that the place is worked out when Lighting is
    // built and not when the light is registered.
    token->SetPosition({-2.0f, 0.0f, 3.0f});
    const Lighting lighting = Lighting::From(scene);
    ASSERT_EQ(lighting.sources.size(), 1u);
    EXPECT_EQ(lighting.sources[0].position, glm::vec3(-2.0f, 1.0f, 3.0f));
    // Taking away the reading at a distant point with the same normal removes the ambient and
    // directional light. What is left is the red light's share, so green must come out as exactly
    // zero.
    const glm::vec3 below =
        lighting.Incoming({-2.0f, 0.0f, 3.0f}, {0, 1, 0}) - lighting.Incoming({9, 0, 9}, {0, 1, 0});
    EXPECT_GT(below.r, 0.1f);
    EXPECT_EQ(below.g, 0.0f) << "the light is red";
}

TEST(BoardRaycastTest, ReturnsTheNearestHitAndItsTagAndHonoursFilters) {
    BoardScene scene;
    auto tile = scene.AddTile({0, 0, 0}, 1, "Tile");
    auto token = scene.AddToken({1, 0, 0}, {0, 0, 0}, "Token");
    // The token stands at the origin on top of the tile, so this ray passes through both and the
    // order of hits decides the result.
    const Ray down{{0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}};

    auto hit = scene.Raycast(down);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, token) << "the token stands in front of the tile";
    EXPECT_EQ(hit->tag, BoardToken::DefaultTag);
    EXPECT_NEAR(hit->point.y, BoardMeshes::TokenHeight, 1e-4f);

    // With a tag given, the nearer token is passed over instead of blocking the ray.
    hit = scene.Raycast(down, BoardTile::DefaultTag);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, tile);

    token->SetVisible(false);
    hit = scene.Raycast(down);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, tile) << "hidden objects are not hit";

    EXPECT_FALSE(scene.Raycast({{5.0f, 5.0f, 5.0f}, {0.0f, -1.0f, 0.0f}}).has_value()) << "nothing there";
    EXPECT_FALSE(scene.Raycast({{0.0f, 5.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}).has_value()) << "the tile is behind";
}

TEST(BoardRaycastTest, ATurnedAndScaledObjectIsHitWhereItIsDrawn) {
    BoardScene scene;
    auto tile = scene.AddTile({4, 0, 0}, 0);
    tile->SetRotation({0.0f, 45.0f, 0.0f});
    tile->SetScale(glm::vec3(0.5f));
    // The corner of the unturned, unscaled block is now empty; the turned block reaches further
    // along its diagonal.
    EXPECT_FALSE(scene.Raycast({{4.85f, 5.0f, 0.85f}, {0, -1, 0}}).has_value());
    // Turned by 45 degrees, the block has a corner on the x axis, at half size times the 0.5 scale
    // times the square root of 2. This point lies 0.02 inside that corner and the next ray 0.02
    // outside, so the pair pins the edge from both sides.
    const float diagonal = BoardMeshes::TileHalfSize * 0.5f * std::sqrt(2.0f) - 0.02f;
    EXPECT_TRUE(scene.Raycast({{4.0f + diagonal, 5.0f, 0.0f}, {0, -1, 0}}).has_value());
    EXPECT_FALSE(scene.Raycast({{4.0f + diagonal + 0.04f, 5.0f, 0.0f}, {0, -1, 0}}).has_value());
}

TEST(BoardTokenTest, AnchorsFollowTheTokensPlacement) {
    BoardToken token;
    token.SetPosition({2.0f, 0.0f, 1.0f});
    EXPECT_EQ(token.Anchor(TokenAnchor::Bottom), glm::vec3(2.0f, 0.0f, 1.0f));
    EXPECT_NEAR(token.Anchor(TokenAnchor::Top).y, BoardMeshes::TokenHeight, 1e-5f);
    EXPECT_GT(token.Anchor(TokenAnchor::Top).y, token.Anchor(TokenAnchor::Face).y);
    EXPECT_GT(token.Anchor(TokenAnchor::Face).y, token.Anchor(TokenAnchor::Middle).y);
    EXPECT_LT(token.Anchor(TokenAnchor::Face).z, 1.0f) << "the face looks at the viewer (-Z)";
    // Half a turn about Y carries the face from the -z side of the token to the +z side, so its z
    // passes from below 1 to above 1.
    token.SetRotation({0.0f, 180.0f, 0.0f});
    token.SetScale(glm::vec3(2.0f));
    const glm::vec3 face = token.Anchor(TokenAnchor::Face);
    EXPECT_GT(face.z, 1.0f) << "turned round, the face looks away";
    // The token's base is at y = 0, so doubling the scale doubles the height of the top anchor.
    EXPECT_NEAR(token.Anchor(TokenAnchor::Top).y, BoardMeshes::TokenHeight * 2.0f, 1e-4f);
}

TEST(BoardTileTest, TintsWhenSelectedOrHighlighted) {
    struct Case {
        bool selected;
        bool highlighted;
        glm::vec3 tint;
    };
    // All four combinations are covered. When both flags are set, the selected tint wins over the
    // highlighted one.
    for (const Case& c :
         {Case{false, false, glm::vec3(1.0f)}, Case{true, false, BoardTile::SelectedTint},
          Case{false, true, BoardTile::HighlightedTint}, Case{true, true, BoardTile::SelectedTint}}) {
        BoardTile tile;
        tile.SetSelected(c.selected);
        tile.SetHighlighted(c.highlighted);
        EXPECT_EQ(tile.Tint(), c.tint) << "selected " << c.selected << ", highlighted " << c.highlighted;
        // Emission must be zero exactly when neither flag is set, so both states glow as well as
        // tint.
        EXPECT_EQ(tile.Emission() == glm::vec3(0.0f), !c.selected && !c.highlighted);
    }
}

TEST(BoardTweenTest, JumpsFallsFlipsAndHopsEndWhereTheyShould) {
    Tween::TweenRunner runner;
    BoardScene scene;
    auto token = scene.AddToken({1, 1, 1}, {-6, 0, 3});
    auto tile = scene.AddTile({0, 0, 0}, 0);
    auto sequence = Tween::Sequence::Create(runner);
    float peak = 0.0f;
    // Jump and flip share the first second because of Join, and the fall is appended after them,
    // so the sequence lasts 1.5 seconds. The callback at 0.5 catches the jump at its highest
    // point.
    sequence->Append(Tweens::Jump(token, {2, 0, 1}, 1.0f, 1, 1.0f));
    sequence->Join(Tweens::Flip(tile, 180.0f, 1.0f));
    sequence->InsertCallback(0.5f, [&] { peak = token->Position().y; });
    sequence->Append(Tweens::Fall(tile, 3.0f, 0.5f));
    sequence->Play();
    // Twenty steps of 0.1 make 2 seconds, beyond the 1.5 the sequence needs, so rounding in the
    // steps cannot leave it unfinished.
    for (int i = 0; i < 20; ++i) {
        runner.Update(0.1);
    }
    EXPECT_EQ(token->Position(), glm::vec3(2, 0, 1));
    EXPECT_NEAR(peak, 1.0f, 0.05f) << "the jump rises by its power half way";
    EXPECT_NEAR(tile->Rotation().x, 180.0f, 1e-3f);
    EXPECT_EQ(tile->Position(), glm::vec3(0.0f)) << "the fall lands on the tile's place";
    // The tile's local origin is its top face. After half a turn about X, the local point one
    // thickness below it ends up above it.
    const glm::vec3 top = tile->TransformPoint({0.0f, 0.0f, 0.0f});
    const glm::vec3 underside = tile->TransformPoint({0.0f, -BoardMeshes::TileThickness, 0.0f});
    EXPECT_GT(underside.y, top.y) << "turned over, the crime side faces up";

    auto hop = Tween::Sequence::Create(runner);
    hop->Append(Tweens::Hop(token, 0.4f, 0.4f));
    hop->Play();
    // At 0.2 of 0.4 seconds the hop is at its peak; the further 0.3 runs past the end and must
    // bring the token back exactly.
    runner.Update(0.2);
    EXPECT_NEAR(token->Position().y, 0.4f, 1e-3f);
    runner.Update(0.3);
    EXPECT_EQ(token->Position(), glm::vec3(2, 0, 1));
}

TEST(BoardTweenTest, TweensLetGoOfObjectsRemovedFromTheBoard) {
    Tween::TweenRunner runner;
    auto sequence = Tween::Sequence::Create(runner);
    {
        // The scene and the token pointer live only in this block, while the runner and sequence
        // outlive them. The tween is half done when they go.
        BoardScene scene;
        auto token = scene.AddToken({1, 1, 1}, {0, 0, 0});
        sequence->Append(Tweens::Move(token, {5, 0, 5}, 1.0f));
        sequence->Play();
        runner.Update(0.5);
    }
    // This runs past the tween's one-second length with its target gone. The sequence still has to
    // complete, or anything waiting for it would hang.
    runner.Update(1.0);
    EXPECT_TRUE(sequence->IsComplete());
}

TEST(BoardFogTest, DriftsFromItsPlaceTowardItsForwardAndRenews) {
    FogEffect fog;
    fog.SetPosition({0.0f, -2.75f, 3.0f});
    fog.SetRotation({0.0f, 180.0f, 0.0f});
    ASSERT_FALSE(fog.Particles().empty());
    // Read before any Update, so the puffs exist from the start and their velocities must reflect
    // the rotation set after construction.
    for (const auto& p : fog.Particles()) {
        EXPECT_LT(p.velocity.z, 0.0f) << "turned round, the fog drifts toward the viewer";
        EXPECT_GT(p.velocity.y, 0.0f) << "and rises";
    }
    // 600 steps of 0.1 simulate a minute, enough for puffs to be renewed.
    for (int i = 0; i < 600; ++i) {
        fog.Update(0.1);
    }
    // Renewal must keep the number of puffs at the configured count, neither losing nor piling
    // them up.
    EXPECT_EQ(fog.Particles().size(), static_cast<std::size_t>(fog.GetSettings().count));
    for (const auto& p : fog.Particles()) {
        EXPECT_LT(p.age, p.life);
        EXPECT_LT(p.position.y, 3.0f) << "old puffs are born again low down";
    }
}

}  // namespace
}  // namespace Whitmoor::Platform::Engine::Board
