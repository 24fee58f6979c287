// Frame time of the widget gallery, headless (software renderer) at 1280 x 720: every frame runs
// the whole loop (input, scheduler, tweens, updates, drawing). Reports the median and the 99th
// percentile of single frames, in milliseconds. The goal is a median under 4 ms on one core.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "Bench/Engine/FrameTimes.h"
#include "Platform/Engine/App/Application.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Scripts/Gallery/GalleryScene.h"

namespace {

using namespace Whitmoor::Platform::Engine;
using Whitmoor::Scripts::Gallery::GalleryScene;

void GalleryFrame(benchmark::State& state) {
    AppOptions options;
    options.headless = true;
    options.width = static_cast<int>(state.range(0));
    options.height = static_cast<int>(state.range(1));
    options.audio = false;
    options.preferencesFolder = std::filesystem::temp_directory_path() / "whitmoor-bench-engine";
    Application app(options);
    GalleryScene::Register(app.Scenes());
    app.Scenes().LoadScene(std::string(GalleryScene::Name));
    // Warm up: glyphs, sprites and text pictures are made in the first frames.
    app.RunFrames(120);

    Whitmoor::Bench::FrameTimes frames;
    for (auto _ : state) {
        frames.Time([&app] { app.RunFrame(); });
    }
    frames.Report(state);
}

BENCHMARK(GalleryFrame)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
