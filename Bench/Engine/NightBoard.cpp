// The rules' records first: their headers look names up in a way that a scene header included
// before them would capture.
#include "Scripts/Match/Common/LocalMatchGenerator.h"

#include "Bench/Engine/NightBoard.h"

#include <string>
#include <vector>

#include "Platform/Engine/Board/BoardScene.h"
#include "Platform/Engine/Board/BoardTile.h"
#include "Platform/Engine/Board/BoardToken.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Match/Common/Constants.h"

namespace Whitmoor::Bench {

using namespace Platform::Engine::Board;
using Scripts::Match::Common::Constants;
using Scripts::Match::Common::LocalMatchGenerator;

namespace {}  // namespace

NightBoardPoses BuildNightBoard(BoardScene& scene) {
    scene.Clear();
    scene.SetDayNightIntensities(Constants::LightIntensityMidday, Constants::LightIntensityNight);
    scene.Light().angles = {Constants::LightAngleX, -30.0f, 0.0f};
    // The night intensity is set from the start, even though the camera begins at the day
    // position.
    scene.Light().intensity = Constants::LightIntensityNight;
    scene.Fog().SetPosition(Constants::FogPosition);
    scene.Fog().SetRotation(Constants::FogRotate);
    scene.Fog().SetEnabled(true);

    const auto entities = LocalMatchGenerator::MakeTiles(Scripts::Title::Common::Rules::MapType::Map6A);
    std::vector<std::shared_ptr<BoardTile>> tiles;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const auto& p = entities[i].Position;
        // The second argument is a fixed mix of the tile's grid coordinates, so each build of the
        // board gets the same values: X 2 and Z 1 give 13.
        tiles.push_back(scene.AddTile(p.GetWorldPosition(), p.X * 5 + p.Z * 3, "Tile" + std::to_string(i)));
    }
    std::shared_ptr<BoardToken> first;
    for (int seat = 0; seat < 6; ++seat) {
        const auto& color = Scripts::Common::Shell::WhitmoorColors::GetPlayerColor(seat);
        auto token = scene.AddToken({color.r, color.g, color.b},
                                    tiles[static_cast<std::size_t>(seat * 2 + 1)]->Position(),
                                    "Token" + std::to_string(seat));
        // The first token is kept because both the red light and the night close-up are placed by
        // it.
        if (!first) {
            first = token;
        }
    }
    PointLight red;
    red.position = {0.0f, 1.0f, -0.2f};
    red.color = {1.0f, 0.12f, 0.08f};
    red.intensity = 1.6f;
    red.range = 2.6f;
    red.follow = first;
    scene.AddPointLight(red);
    tiles[0]->SetSelected(true);
    // With twelve tiles this is tile 10. Like tile 0 it has an even index, so neither marked tile
    // carries a token.
    tiles[tiles.size() - 2]->SetHighlighted(true);

    NightBoardPoses poses;
    poses.dayPosition = Constants::GetMiddayCameraPosition(entities, false);
    poses.dayAngles = {Constants::CameraMiddayAngleX, 0.0f, 0.0f};
    // The close-up is worked out from where the token stands now. The poses are plain values, so
    // moving the token later does not change them.
    const glm::vec3 at = first->Position();
    poses.nightPosition = Constants::GetTokenCameraPosition({at.x, at.y, at.z});
    poses.nightAngles = {Constants::CameraNightAngleX, 0.0f, 0.0f};
    scene.Camera().SetPosition(poses.dayPosition);
    scene.Camera().SetEulerAngles(poses.dayAngles);
    return poses;
}

}  // namespace Whitmoor::Bench
