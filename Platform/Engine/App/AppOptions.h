#pragma once
// How the application starts: a real window, or headless (an offscreen surface drawn by SDL's
// software renderer, dummy audio and a manual clock that moves one fixed step per frame).

#include <filesystem>
#include <optional>
#include <string>

namespace Whitmoor::Platform::Engine {

struct AppOptions {
    bool headless = false;
    // The window's size in points, or the headless surface's in pixels.
    int width = 1280;
    int height = 720;
    std::string title = "Whitmoor";
    // Where the preference file lives; the user's preference folder when not given.
    std::optional<std::filesystem::path> preferencesFolder;
    // False: no audio device at all (muted from the start).
    bool audio = true;
    // Headless: how far the manual clock moves each frame.
    double headlessFrameSeconds = 1.0 / 60.0;
    bool vsync = true;

    // True when WHITMOOR_HEADLESS is set to anything but "0" or empty.
    static bool HeadlessFromEnvironment();
};

}  // namespace Whitmoor::Platform::Engine
