// Frame time of the board alone, headless (software renderer): the night board of NightBoard.h
// filling the canvas, every frame running the whole loop. "Still" keeps the camera at the day
// position (fog and lights still move); "Moving" swings it between the day position and the night
// close-up, as the day-night change does. Reports the median and the 99th percentile of single
// frames, in milliseconds. Goals at 1280 x 720: still 4 ms, moving 16 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "Bench/Engine/FrameTimes.h"
#include "Bench/Engine/NightBoard.h"
#include "Platform/Engine/App/Application.h"
#include "Platform/Engine/Board/BoardView.h"
#include "Platform/Engine/Scene/Scene.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Platform/Engine/UI/Canvas.h"

namespace {

using namespace Whitmoor::Platform::Engine;

void BoardFrame(benchmark::State& state) {
    const bool moving = state.range(2) != 0;
    AppOptions options;
    options.headless = true;
    options.width = static_cast<int>(state.range(0));
    options.height = static_cast<int>(state.range(1));
    options.audio = false;
    options.preferencesFolder = std::filesystem::temp_directory_path() / "whitmoor-bench-board";
    Application app(options);
    Board::BoardView* view = nullptr;
    app.Scenes().Register("Board", [&view](Scene& scene) {
        auto& canvas = scene.AddRoot<Canvas>("BoardCanvas");
        view = &canvas.AddChild<Board::BoardView>("Board");
        view->Stretch();
    });
    app.Scenes().LoadScene("Board");
    app.RunFrame();
    const auto poses = Whitmoor::Bench::BuildNightBoard(view->Scene());
    app.RunFrames(10);

    Whitmoor::Bench::FrameTimes frames;
    int frame = 0;
    for (auto _ : state) {
        if (moving) {
            // Back and forth over three seconds, never twice at the same place.
            const float t = 0.5f - 0.5f * std::cos(static_cast<float>(frame) * 0.035f);
            auto& camera = view->Scene().Camera();
            camera.SetPosition(glm::mix(poses.dayPosition, poses.nightPosition, t));
            camera.SetEulerAngles(glm::mix(poses.dayAngles, poses.nightAngles, t));
        }
        ++frame;
        frames.Time([&app] { app.RunFrame(); });
    }
    frames.Report(state);
    state.counters["triangles"] = static_cast<double>(view->Renderer().TrianglesDrawn());
    state.counters["batches"] = static_cast<double>(view->Renderer().Batches());
}

BENCHMARK(BoardFrame)
    ->ArgNames({"w", "h", "moving"})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
