/*
 * Checks that the board camera, tile picking and map layouts agree with each other. MapBoard lays
 * out one generated map and aims the scene's camera with the midday constants; two tests then run
 * it over every pairing of AllMaps and Screens. One test projects tile centres and casts rays back
 * through them, the other measures the projected outline against the viewport. A third test checks
 * the camera alone, and the last compares the gallery's own map data, item by item, with what the
 * match generator and constants return.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string>

// The rules' records first: their headers look names up in a way that a match-scene header
// included before them would capture.
#include "Scripts/Match/Common/LocalMatchGenerator.h"

#include "Platform/Engine/Board/BoardMeshes.h"
#include "Platform/Engine/Board/BoardScene.h"
#include "Platform/Engine/Board/BoardTile.h"
#include "Platform/Engine/Board/Camera.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Gallery/BoardGallery.h"
#include "Scripts/Match/Common/Constants.h"

namespace Whitmoor::Platform::Engine::Board {
namespace {

using Scripts::Gallery::BoardGallery;

using Scripts::Match::Common::Constants;
using Scripts::Match::Common::LocalMatchGenerator;
using MapType = Scripts::Title::Common::Rules::MapType;
using Scripts::Common::Extensions::GetDescription;

// The order matters: the gallery test compares this list with BoardGallery::Maps() index by index.
// A map missing here is not covered by the camera tests, and a difference in length stops the
// gallery test at its first assertion.
constexpr std::array<MapType, 8> AllMaps{MapType::Map4A, MapType::Map5A, MapType::Map6A, MapType::Map6B,
                                         MapType::Map6C, MapType::Map6D, MapType::Map6E, MapType::Map6F};

// The size goes to the camera as its viewport and is the limit for the framing checks. The tablet
// flag is separate because it picks the camera position and is not worked out from the size.
struct Screen {
    const char* name;
    glm::vec2 size;
    bool tablet;
};

// Phones from 16:9 to the tall 19.5:9; tablets from 4:3 to 16:10, all held in landscape.
constexpr std::array<Screen, 4> Screens{
    Screen{"phone 16:9", {1920, 1080}, false}, Screen{"phone 19.5:9", {2340, 1080}, false},
    Screen{"tablet 4:3", {2048, 1536}, true}, Screen{"tablet 16:10", {2560, 1600}, true}};

// A board of one map, seen from the day camera the match scene uses for it.
struct MapBoard {
    // The tiles vector keeps the pointers AddTile returned, in entity order, so a test can compare
    // a ray's hit with the exact object it aimed at.
    BoardScene scene;
    std::vector<std::shared_ptr<BoardTile>> tiles;

    MapBoard(MapType map, const Screen& screen) {
        const auto entities = LocalMatchGenerator::MakeTiles(map);
        scene.Camera().SetPosition(Constants::GetMiddayCameraPosition(entities, screen.tablet));
        scene.Camera().SetEulerAngles({Constants::CameraMiddayAngleX, 0.0f, 0.0f});
        scene.Camera().SetViewportSize(screen.size);
        for (std::size_t i = 0; i < entities.size(); ++i) {
            // The loop index serves as both the tile's number and its name, so the entity at index
            // 3 becomes Tile3 in failure messages.
            tiles.push_back(scene.AddTile(entities[i].Position.GetWorldPosition(), static_cast<int>(i),
                                          fmt::format("Tile{}", i)));
        }
    }
};

TEST(BoardCameraTest, TapOnEachTilesProjectedCentreHitsThatTileOnEveryMapAndScreen) {
    for (const MapType map : AllMaps) {
        for (const Screen& screen : Screens) {
            MapBoard board(map, screen);
            for (const auto& tile : board.tiles) {
                const auto centre = board.scene.Camera().WorldToViewport(tile->Position());
                ASSERT_TRUE(centre.has_value());
                // Projection and picking share one viewport space, so the projected point goes
                // back in unchanged.
                const auto hit = board.scene.RaycastViewport({centre->x, centre->y});
                // This must be an ASSERT: the checks below dereference the hit, and an empty
                // optional would make that undefined.
                ASSERT_TRUE(hit.has_value())
                    << tile->Name() << " on " << GetDescription(map) << ", " << screen.name;
                // Pointers are compared, not names or positions, so a neighbouring tile lying in
                // front of the centre counts as a failure.
                EXPECT_EQ(hit->object, tile) << "a tap on " << tile->Name() << " of " << GetDescription(map)
                                             << " on a " << screen.name << " picked " << hit->object->Name();
                EXPECT_EQ(hit->tag, BoardTile::DefaultTag);
            }
        }
    }
}

TEST(BoardCameraTest, EveryMapIsFramedWholeAndLargeOnPhonesAndTablets) {
    const float h = BoardMeshes::TileHalfSize;
    for (const MapType map : AllMaps) {
        for (const Screen& screen : Screens) {
            MapBoard board(map, screen);
            // The bounds start inverted so that the first corner replaces both. A board without
            // tiles would keep them inverted and fail the width check below, since its width would
            // be negative.
            glm::vec2 low(1e9f);
            glm::vec2 high(-1e9f);
            for (const auto& tile : board.tiles) {
                // Corners are offsets from the tile's position, whose height is the top face: four
                // corners at y = 0, and two at the bottom of the -z side, the side towards the
                // viewer. The bottom corners at +z are not measured.
                for (const glm::vec3 corner :
                     {glm::vec3(-h, 0, -h), glm::vec3(h, 0, -h), glm::vec3(h, 0, h), glm::vec3(-h, 0, h),
                      glm::vec3(-h, -BoardMeshes::TileThickness, -h),
                      glm::vec3(h, -BoardMeshes::TileThickness, -h)}) {
                    const auto p = board.scene.Camera().WorldToViewport(tile->Position() + corner);
                    ASSERT_TRUE(p.has_value());
                    low = glm::min(low, glm::vec2(*p));
                    high = glm::max(high, glm::vec2(*p));
                }
            }
            const std::string where = fmt::format("{} on a {}", GetDescription(map), screen.name);
            EXPECT_GE(low.x, 0.0f) << where << " is cut off on the left";
            EXPECT_LE(high.x, screen.size.x) << where << " is cut off on the right";
            // Viewport y grows downwards, so the smallest y is the top edge.
            EXPECT_GE(low.y, 0.0f) << where << " is cut off at the top";
            EXPECT_LE(high.y, screen.size.y) << where << " is cut off at the bottom";
            // Being inside the screen is not enough, as a distant camera would manage that too. On
            // a 1920 pixel wide screen the board must span more than 768 pixels.
            EXPECT_GT((high.x - low.x) / screen.size.x, 0.4f) << where << " is too small to play on";
        }
    }
}

TEST(BoardCameraTest, ViewportPointsAndRaysAgree) {
    Camera camera;
    camera.SetPosition({-0.4f, 6.0f, -5.2f});
    camera.SetEulerAngles({50.0f, 20.0f, 0.0f});
    camera.SetViewportSize({1280, 720});
    EXPECT_LT(camera.Forward().y, 0.0f) << "a positive tilt about X looks down";
    for (const glm::vec3 world : {glm::vec3(0, 0, 0), glm::vec3(3, 1, 2), glm::vec3(-4, -0.4f, -3)}) {
        const auto p = camera.WorldToViewport(world);
        ASSERT_TRUE(p.has_value());
        const Ray ray = camera.ViewportPointToRay({p->x, p->y});
        // Going the straight-line distance from the camera along the ray has to arrive at the
        // original point. That holds only if the ray starts at the camera's position and has a
        // direction of unit length, so a change to either shows up here.
        const glm::vec3 along = ray.At(glm::distance(camera.Position(), world));
        EXPECT_NEAR(glm::distance(along, world), 0.0f, 1e-3f);
    }
    EXPECT_FALSE(camera.WorldToViewport(camera.Position() - camera.Forward()).has_value())
        << "a point behind the camera has no place on the screen";
}

TEST(BoardCameraTest, GalleryMapsAndCamerasMatchTheMatchScene) {
    // Equal lengths are asserted first because the loop indexes both lists with the same i.
    ASSERT_EQ(BoardGallery::Maps().size(), AllMaps.size());
    for (std::size_t i = 0; i < AllMaps.size(); ++i) {
        const auto& map = BoardGallery::Maps()[i];
        const auto entities = LocalMatchGenerator::MakeTiles(AllMaps[i]);
        EXPECT_EQ(std::string(map.name), GetDescription(AllMaps[i]));
        ASSERT_EQ(map.tiles.size(), entities.size()) << map.name;
        for (std::size_t t = 0; t < entities.size(); ++t) {
            // The gallery stores a tile as an X, Z pair, and the order of tiles must match as well
            // as their places.
            EXPECT_EQ(map.tiles[t], std::make_pair(entities[t].Position.X, entities[t].Position.Z))
                << map.name;
        }
        for (const bool tablet : {false, true}) {
            // The positions are compared exactly, without a tolerance, so the gallery has to reach
            // the same floats as the match constants.
            EXPECT_EQ(BoardGallery::DayCamera(map, tablet),
                      Constants::GetMiddayCameraPosition(entities, tablet))
                << map.name;
        }
    }
}

}  // namespace
}  // namespace Whitmoor::Platform::Engine::Board
