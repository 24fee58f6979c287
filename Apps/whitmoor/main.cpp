// whitmoor: the game client. Options: --gallery (the widget gallery), --headless (no window;
// also WHITMOOR_HEADLESS=1), --frames N (stop after N frames), --screenshot FILE (write the last
// frame as PNG), --width and --height (the window's or the headless surface's size).
#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "Platform/Engine/App/Application.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Scripts/Gallery/GalleryScene.h"

int main(int argc, char** argv) {
    using namespace Whitmoor::Platform::Engine;
    CLI::App cli{"Whitmoor"};
    bool gallery = false;
    bool headless = AppOptions::HeadlessFromEnvironment();
    std::optional<std::uint64_t> frames;
    std::string screenshot;
    AppOptions options;
    cli.add_flag("--gallery", gallery, "Show the widget gallery");
    cli.add_flag("--headless", headless, "Run without a window (software rendering, no sound)");
    cli.add_option("--frames", frames, "Stop after this many frames");
    cli.add_option("--screenshot", screenshot, "Write the last frame to this PNG file");
    cli.add_option("--width", options.width, "Window width")->check(CLI::Range(160, 8192));
    cli.add_option("--height", options.height, "Window height")->check(CLI::Range(90, 8192));
    CLI11_PARSE(cli, argc, argv);

    options.headless = headless;
    if (headless && !frames) {
        // Headless with no end would never stop.
        frames = 1;
    }
    try {
        Application app(options);
        Whitmoor::Scripts::Gallery::GalleryScene::Register(app.Scenes());
        if (!gallery) {
            spdlog::info("The game's scenes are not part of this build yet; showing the gallery");
        }
        app.Scenes().LoadScene(std::string(Whitmoor::Scripts::Gallery::GalleryScene::Name));
        app.Run(frames);
        if (!screenshot.empty() && !app.SaveScreenshot(screenshot)) {
            return 1;
        }
    } catch (const std::exception& error) {
        spdlog::error("{}", error.what());
        return 1;
    }
    return 0;
}
