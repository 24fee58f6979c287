#pragma once
// The running client: SDL, the window (or the headless surface), the engine's services and the
// frame loop. Each frame: apply a pending scene load; read input and hand it to the UI; run the
// main-thread scheduler's due work; advance tweens and sequences; run the scenes' per-frame
// callbacks; release destroyed objects; draw; present. One Application at a time per process;
// it lives on, and is driven by, the main thread.
//
// With a window the scheduler is the process-wide MainThreadScheduler on the real clock. Headless,
// Context().scheduler is a scheduler of its own on a manual clock that moves one frame step per
// frame, so timers taken from the context run exactly; the process-wide queue is still drained
// every frame for hops from other threads.

#include <SDL2/SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "Platform/Engine/App/AppOptions.h"
#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/App/ScriptedInput.h"
#include "Platform/Engine/Core/Color.h"
#include "Platform/Engine/Core/Event.h"
#include "Platform/Engine/Render/SurfacePtr.h"
#include "Platform/Rx/Disposable.h"

namespace Whitmoor::Platform::Rx {
class ManualClock;
}  // namespace Whitmoor::Platform::Rx

namespace Whitmoor::Platform::Engine {

class Application {
public:
    // Throws std::runtime_error when SDL or the renderer cannot start.
    explicit Application(AppOptions options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    EngineContext& Context() { return _context; }
    SceneManager& Scenes() { return *_scenes; }
    EventSystem& Events() { return *_events; }
    Input& GetInput() { return *_input; }
    ScriptedInput& Script() { return _script; }
    AudioMixer& Audio() { return *_audio; }
    SpriteLibrary& Sprites() { return *_sprites; }
    TextRenderer& Texts() { return *_text; }
    PreferenceStore& Preferences() { return *_preferences; }
    Renderer& GetRenderer() { return *_renderer; }
    Rx::MainThreadScheduler& Scheduler() { return *_context.scheduler; }
    Tween::TweenRunner& Tweens() { return *_context.tweens; }
    // The headless clock; null with a real window.
    Rx::ManualClock* HeadlessClock() { return _manualClock.get(); }

    bool IsHeadless() const { return _options.headless; }
    const AppOptions& Options() const { return _options; }
    Uint32 WindowId() const { return _window != nullptr ? SDL_GetWindowID(_window) : 0; }
    // Output pixels per window point (2 on a high-density screen, 1 headless).
    glm::vec2 WindowToPixel() const;

    // One frame. Headless, the clock moves by the fixed frame step first.
    void RunFrame();
    // Headless: one frame `seconds` long.
    void Step(double seconds);
    void RunFrames(int count);
    // Runs frames until Quit (or the window closes), or until `maxFrames` have run.
    void Run(std::optional<std::uint64_t> maxFrames = std::nullopt);
    void Quit() { _quit = true; }
    bool QuitRequested() const { return _quit; }

    // Headless runs that look only at some frames skip drawing the others (software drawing of the
    // board costs tens of milliseconds). A window always draws; CaptureFrame always draws.
    void SetDrawFrames(bool draw) { _drawFrames = draw; }
    bool DrawsFrames() const { return _drawFrames || _window != nullptr; }

    // Draws the current frame again and reads it, at the output's size.
    SurfacePtr CaptureFrame();
    bool SaveScreenshot(const std::filesystem::path& path);

    // Called every frame after the scene update, until disposed (for services outside scenes).
    Rx::Disposable OnFrame(std::function<void(double)> callback);

    Engine::Color BackgroundColor() const { return _background; }
    void SetBackgroundColor(Engine::Color color) { _background = color; }

private:
    void DrawFrame();
    void KeepToTheRefreshRate();

    AppOptions _options;
    SDL_Window* _window = nullptr;
    SDL_Surface* _surface = nullptr;
    // The software renderer draws into the window's own pixels, which the board may then touch.
    bool _drawsIntoWindow = false;
    // Whether presenting a frame waits for the display's refresh; when not, frames are paced.
    bool _presentWaits = false;
    Uint64 _nextPresent = 0;
    SDL_Renderer* _sdlRenderer = nullptr;
    std::unique_ptr<Rx::ManualClock> _manualClock;
    std::unique_ptr<Rx::MainThreadScheduler> _ownScheduler;
    std::unique_ptr<Renderer> _renderer;
    std::unique_ptr<TextRenderer> _text;
    std::unique_ptr<SpriteLibrary> _sprites;
    std::unique_ptr<AudioMixer> _audio;
    std::unique_ptr<PreferenceStore> _preferences;
    std::unique_ptr<Input> _input;
    std::unique_ptr<SceneManager> _scenes;
    std::unique_ptr<EventSystem> _events;
    ScriptedInput _script;
    EngineContext _context;
    Event<double> _frameCallbacks;
    Engine::Color _background = Engine::Color::Black();
    double _lastFrameTime = 0.0;
    bool _quit = false;
    bool _drawFrames = true;
};

}  // namespace Whitmoor::Platform::Engine
