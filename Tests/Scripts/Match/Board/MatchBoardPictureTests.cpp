#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <filesystem>
#include <string>

// The rules' records first: their headers look names up in a way that a scene header included
// before them would capture.
#include "Scripts/Match/Common/Constants.h"
#include "Scripts/Match/Common/LocalMatchGenerator.h"

#include "Platform/Engine/Board/BoardScene.h"
#include "Platform/Engine/Board/BoardView.h"
#include "Platform/Engine/Render/ScreenCapture.h"
#include "Platform/Engine/UI/Image.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Match/Board/MatchBoardCamera.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Scripts::Match::Board {
namespace {

using MapType = Title::Common::Rules::MapType;
namespace Engine = Platform::Engine;

// Every map by day under its fitted camera, its tokens waiting beside it, with the bands kept for
// the heads-up views shaded: pictures for people to judge, and a check that the board's and the
// tokens' pixels keep out of those bands.
TEST(MatchBoardPictureTest, EveryMapByDayKeepsClearOfTheHeadsUpBands) {
    Engine::Testing::HeadlessApp app({960, 540});
    auto& view = app.Root().AddChild<Engine::Board::BoardView>("Board");
    view.Stretch();
    const auto& insets = MatchBoardCamera::ReservedInsets;
    // Left, bottom, right, top insets of each band within the canvas.
    const std::array<glm::vec4, 4> bands{glm::vec4(0, 1080 - insets.top, 0, 0),
                                         glm::vec4(0, insets.bottom, 1920 - insets.left, insets.top),
                                         glm::vec4(insets.left, 0, insets.right, 1080 - insets.bottom),
                                         glm::vec4(1920 - insets.right, insets.bottom, 0, insets.top)};
    for (const glm::vec4& band : bands) {
        auto& shade = app.Root().AddChild<Engine::Image>("Band");
        shade.Stretch(band);
        shade.SetColor(Engine::Color::FromBytes(0xFF, 0x00, 0xFF).WithAlpha(0.35f));
        shade.SetBlocksPointer(false);
    }
    app.Frames(1);
    const std::filesystem::path folder = WHITMOOR_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(folder);

    for (const MapType map : {MapType::Map4A, MapType::Map5A, MapType::Map6A, MapType::Map6B, MapType::Map6C,
                              MapType::Map6D, MapType::Map6E, MapType::Map6F}) {
        const std::string name = Scripts::Common::Extensions::GetDescription(map);
        auto& scene = view.Scene();
        scene.Clear();
        scene.Fog().SetEnabled(false);
        const auto tiles = Common::LocalMatchGenerator::MakeTiles(map);
        for (const auto& tile : tiles) {
            const auto p = tile.Position.GetWorldPosition();
            scene.AddTile({p.x, p.y, p.z}, tile.Position.X * 5 + tile.Position.Z * 3);
        }
        // Every seat's token still waits beside the board, as before the first placement.
        const int numPlayers = static_cast<int>(tiles.size()) / 2;
        for (int order = 0; order < numPlayers; ++order) {
            scene.AddToken(glm::vec3(0.3f + 0.12f * static_cast<float>(order), 0.2f,
                                     0.8f - 0.1f * static_cast<float>(order)),
                           Common::Constants::GetTokenInitialWorldPosition(order));
        }
        MatchBoardCamera::SetUpLight(scene, false);
        MatchBoardCamera::Apply(scene.Camera(),
                                MatchBoardCamera::Midday(tiles, numPlayers, false, {1920, 1080}));
        // The sky alone, to tell the board's pixels from it.
        Engine::SurfacePtr board = app.App().CaptureFrame();
        scene.Clear();
        Engine::SurfacePtr sky = app.App().CaptureFrame();
        ASSERT_TRUE(board && sky);
        EXPECT_TRUE(
            Engine::ScreenCapture::SavePng(board.get(), folder / fmt::format("board_camera_{}.png", name)));
        const float scale = static_cast<float>(board->w) / 1920.0f;
        const auto* a = static_cast<const Uint32*>(board->pixels);
        const auto* b = static_cast<const Uint32*>(sky->pixels);
        int strays = 0;
        for (int y = 0; y < board->h; ++y) {
            for (int x = 0; x < board->w; ++x) {
                const float cx = (static_cast<float>(x) + 0.5f) / scale;
                const float cy = (static_cast<float>(y) + 0.5f) / scale;
                const bool banded = cy < insets.top || cx < insets.left || cy > 1080 - insets.bottom ||
                                    cx > 1920 - insets.right;
                if (banded && a[y * (board->pitch / 4) + x] != b[y * (sky->pitch / 4) + x]) {
                    ++strays;
                }
            }
        }
        // Houses may rise a little above the back row's tokens; the tiles never reach the bands.
        EXPECT_LT(strays, board->w * board->h / 500) << "map " << name << " reaches into the heads-up bands";
    }
}

}  // namespace
}  // namespace Whitmoor::Scripts::Match::Board
