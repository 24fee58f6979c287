#pragma once
// A headless application for a test: offscreen software rendering at a chosen size, no audio
// device, a manual clock, preferences in a fresh temporary folder, and one canvas in a loaded
// scene ready for widgets.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "Platform/Engine/App/Application.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Platform/Engine/UI/Canvas.h"

namespace Whitmoor::Platform::Engine::Testing {

// A folder of its own under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "whitmoor-engine-XXXXXX").string();
        _path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(_path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

class HeadlessApp {
public:
    explicit HeadlessApp(glm::ivec2 size = {1280, 720}, bool audio = false) {
        AppOptions options;
        options.headless = true;
        options.width = size.x;
        options.height = size.y;
        options.audio = audio;
        options.preferencesFolder = _folder.Path() / "preferences";
        _app = std::make_unique<Application>(options);
        _app->Scenes().Register("Test",
                                [this](Scene& scene) { _canvas = &scene.AddRoot<Canvas>("TestCanvas"); });
        _app->Scenes().LoadScene("Test");
        _app->RunFrame();
    }

    Application& App() { return *_app; }
    Canvas& Root() { return *_canvas; }
    const std::filesystem::path& Folder() const { return _folder.Path(); }

    void Frames(int count = 1) { _app->RunFrames(count); }
    // A tap at a canvas point, read by the next frame.
    void Tap(glm::vec2 point) {
        _app->Script().Tap(point);
        _app->RunFrame();
    }

private:
    TempFolder _folder;
    std::unique_ptr<Application> _app;
    Canvas* _canvas = nullptr;
};

}  // namespace Whitmoor::Platform::Engine::Testing
