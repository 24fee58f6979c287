/*
 * Starts SDL, builds the engine's parts and drives them one frame at a time. The constructor picks
 * a renderer, creates the parts and puts pointers to them into one shared context, which the
 * scenes work from. Run and RunFrames call RunFrame, whose Step takes input, moves time, updates,
 * draws and presents, in that order. Headless runs use a clock and scheduler of their own that
 * only Step advances, while a window follows the process-wide ones. The destructor takes
 * everything down so that nothing outlives what it refers to.
 */
#include "Platform/Engine/App/Application.h"

#include <SDL2/SDL_image.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "Platform/Engine/Assets/AssetPaths.h"
#include "Platform/Engine/Assets/SpriteLibrary.h"
#include "Platform/Engine/Audio/AudioMixer.h"
#include "Platform/Engine/Input/Input.h"
#include "Platform/Engine/Preferences/PreferenceStore.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Render/ScreenCapture.h"
#include "Platform/Engine/Scene/DrawContext.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Platform/Engine/Text/TextRenderer.h"
#include "Platform/Engine/UI/EventSystem.h"
#include "Platform/Rx/MainThreadScheduler.h"
#include "Platform/Rx/ManualClock.h"
#include "Platform/Rx/RealClock.h"
#include "Platform/Tween/TweenRunner.h"

namespace Whitmoor::Platform::Engine {

namespace {

// A frame after a long stall (a breakpoint, a dragged window) moves time by at most this much.
constexpr double MaxFrameSeconds = 0.25;

// A driver named in the environment wins; a variable set to empty text counts as not set.
void UseDriverUnlessSet(const char* variable, const char* driver) {
    const char* current = std::getenv(variable);
    if (current == nullptr || *current == '\0') {
        SDL_SetHint(variable, driver);
    }
}

// Tries the option, then the user's folder, then the temporary folder. With the error code
// overload a missing temporary folder does not throw; the path is then relative to the working
// directory.
std::filesystem::path PreferenceFolder(const AppOptions& options) {
    if (options.preferencesFolder) {
        return *options.preferencesFolder;
    }
    if (auto folder = PreferenceStore::DefaultFolder()) {
        return *folder;
    }
    std::error_code error;
    return std::filesystem::temp_directory_path(error) / "whitmoor-preferences";
}

// Whether the renderer is OpenGL drawn by the CPU (no GPU, or none the driver can use). The
// board draws itself far faster into the window's own pixels than such a renderer draws it.
bool DrawsGlOnTheCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // Tests only the start of the name, so "opengl", "opengles" and "opengles2" all pass.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
        std::string_view(info.name).rfind("opengl", 0) != 0) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int GlRenderer = 0x1F01;
    // Looked up through SDL at run time, so this code needs no OpenGL library of its own. If the
    // function or its answer is missing, the renderer is kept.
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(GlRenderer) : nullptr;
    if (name == nullptr) {
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(name));
    // Searches inside the text, since drivers add details: "llvmpipe (LLVM 15, 256 bits)" matches
    // as well.
    for (const std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
        if (text.find(software) != std::string_view::npos) {
            spdlog::info("OpenGL is drawn on the CPU ({}); drawing in software", text);
            return true;
        }
    }
    return false;
}

// WHITMOOR_RENDERER: "software" always draws on the CPU, "gpu" keeps any accelerated renderer.
std::string RendererChoice() {
    // Unset gives empty text, which leaves the choice to the constructor, as does any word other
    // than the two above.
    const char* value = std::getenv("WHITMOOR_RENDERER");
    return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

// Only the exact text "0" turns it off; "false" still means headless.
bool AppOptions::HeadlessFromEnvironment() {
    const char* value = std::getenv("WHITMOOR_HEADLESS");
    return value != nullptr && *value != '\0' && std::string(value) != "0";
}

Application::Application(AppOptions options) : _options(std::move(options)), _script(*this) {
    // Must come before SDL_Init, which chooses the video driver.
    if (_options.headless) {
        UseDriverUnlessSet("SDL_VIDEODRIVER", "dummy");
        UseDriverUnlessSet("SDL_AUDIODRIVER", "dummy");
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // Taps on a touch screen arrive as mouse events: one pointer for both.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    // The reverse direction is off, so a mouse click does not come back a second time as a touch.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        throw std::runtime_error(std::string("Cannot start SDL: ") + SDL_GetError());
    }
    IMG_Init(IMG_INIT_PNG);

    // A size of zero or less becomes one pixel.
    const int width = std::max(1, _options.width);
    const int height = std::max(1, _options.height);
    if (_options.headless) {
        _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        _sdlRenderer = _surface != nullptr ? SDL_CreateSoftwareRenderer(_surface) : nullptr;
    } else {
        _window = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (_window == nullptr) {
            // Copied before SDL_Quit, because the text belongs to SDL.
            const std::string message = SDL_GetError();
            SDL_Quit();
            throw std::runtime_error("Cannot open the window: " + message);
        }
        SDL_SetWindowMinimumSize(_window, 480, 270);
        const std::string choice = RendererChoice();
        const Uint32 flags = static_cast<Uint32>(SDL_RENDERER_ACCELERATED) |
                             (_options.vsync ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u);
        if (choice != "software") {
            _sdlRenderer = SDL_CreateRenderer(_window, -1, flags);
            if (_sdlRenderer == nullptr) {
                spdlog::warn("No accelerated renderer ({}); drawing in software", SDL_GetError());
            } else if (choice != "gpu" && DrawsGlOnTheCpu(_sdlRenderer)) {
                SDL_DestroyRenderer(_sdlRenderer);
                _sdlRenderer = nullptr;
            }
        }
        // Reached when software was asked for, when no accelerated renderer could be made, and
        // when the one made turned out to draw on the CPU.
        if (_sdlRenderer == nullptr) {
            // The window's pixels go straight to the display, not through an OpenGL texture.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            _sdlRenderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
            _drawsIntoWindow = _sdlRenderer != nullptr;
        }
        SDL_RendererInfo info{};
        // Asking for vsync does not guarantee it, so the renderer is asked what it got. Step does
        // its own waiting when this is false.
        _presentWaits = SDL_GetRendererInfo(_sdlRenderer, &info) == 0 &&
                        (info.flags & static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC)) != 0;
    }
    if (_sdlRenderer == nullptr) {
        // The destructor does not run when a constructor throws, so what exists so far is released
        // by hand.
        const std::string message = SDL_GetError();
        if (_window != nullptr) {
            SDL_DestroyWindow(_window);
        }
        if (_surface != nullptr) {
            SDL_FreeSurface(_surface);
        }
        SDL_Quit();
        throw std::runtime_error("Cannot start the renderer: " + message);
    }
    // Text input runs only while a text field has the focus.
    SDL_StopTextInput();

    _renderer = std::make_unique<Renderer>(_sdlRenderer, CanvasScaler::DefaultReferenceSize);
    _renderer->SetOutputSurface(_surface);
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(_sdlRenderer, &outputWidth, &outputHeight);
    // A scaler used only here, to learn the scale of the real output before sprites are loaded.
    CanvasScaler initial;
    initial.SetOutputSize({outputWidth, outputHeight});
    const AssetPaths paths = AssetPaths::Default();
    _text = std::make_unique<TextRenderer>(*_renderer, FontPaths::Default());
    // The third argument is rounded up and at least 1: a scale of 1.5 gives 2, and 0.6 gives 1.
    // The last one stays exact.
    _sprites = std::make_unique<SpriteLibrary>(*_renderer, paths, std::max(1.0f, std::ceil(initial.Scale())),
                                               initial.Scale());
    _audio = std::make_unique<AudioMixer>(paths, _options.audio);
    _preferences = std::make_unique<PreferenceStore>(PreferenceFolder(_options));
    _input = std::make_unique<Input>();

    // A scheduler on a manual clock makes headless time depend on the number of frames alone, not
    // on the machine's speed.
    if (_options.headless) {
        _manualClock = std::make_unique<Rx::ManualClock>();
        _ownScheduler = std::make_unique<Rx::MainThreadScheduler>(*_manualClock);
        _context.scheduler = _ownScheduler.get();
        _context.clock = _manualClock.get();
    } else {
        _context.scheduler = &Rx::MainThreadScheduler::Instance();
        _context.clock = &_context.scheduler->Clock();
    }
    _context.tweens = &Tween::TweenRunner::Main();
    _context.renderer = _renderer.get();
    _context.text = _text.get();
    _context.sprites = _sprites.get();
    _context.audio = _audio.get();
    _context.preferences = _preferences.get();
    _context.input = _input.get();
    _context.headless = _options.headless;
    // Takes the context's address, so the entries filled in below reach it too. Scenes and events
    // are not assigned yet while these two constructors run.
    _scenes = std::make_unique<SceneManager>(&_context);
    _events = std::make_unique<EventSystem>(*_scenes);
    _context.scenes = _scenes.get();
    _context.events = _events.get();
    // Without this the first frame would measure its delta from a time that has nothing to do with
    // this clock.
    _lastFrameTime = _context.clock->NowSeconds();
    _context.time = _lastFrameTime;
}

Application::~Application() {
    // Scene objects release first: their clean-up may still stop sounds or kill sequences.
    _scenes->Shutdown();
    // The tween runner is shared by the process and outlives this object, so tweens left in it
    // could reach freed scene objects.
    _context.tweens->KillAll();
    if (_ownScheduler) {
        _ownScheduler->Clear();
    }
    // Users go before what they use: events refer to the scenes, and text and sprites to the
    // renderer.
    _events.reset();
    _scenes.reset();
    _audio.reset();
    _sprites.reset();
    _text.reset();
    _renderer.reset();
    SDL_StopTextInput();
    // After the objects that draw with it, and before the surface or window it draws on.
    SDL_DestroyRenderer(_sdlRenderer);
    if (_surface != nullptr) {
        SDL_FreeSurface(_surface);
    }
    if (_window != nullptr) {
        SDL_DestroyWindow(_window);
    }
    IMG_Quit();
    SDL_Quit();
}

// How many pixels one window unit covers on each axis. On a high-density display, a 1280 wide
// window with 2560 pixels gives 2. Headless output is always 1 to 1.
glm::vec2 Application::WindowToPixel() const {
    if (_window == nullptr) {
        return {1.0f, 1.0f};
    }
    int windowWidth = 1;
    int windowHeight = 1;
    SDL_GetWindowSize(_window, &windowWidth, &windowHeight);
    int pixelWidth = windowWidth;
    int pixelHeight = windowHeight;
    SDL_GetRendererOutputSize(_sdlRenderer, &pixelWidth, &pixelHeight);
    return {static_cast<float>(pixelWidth) / static_cast<float>(std::max(1, windowWidth)),
            static_cast<float>(pixelHeight) / static_cast<float>(std::max(1, windowHeight))};
}

void Application::RunFrame() {
    // The length counts only when headless; with a window, Step takes the time from the clock.
    Step(_options.headlessFrameSeconds);
}

// The order is part of the behaviour. A requested scene is loaded before input is read, so events
// reach the new scene. Input is processed before timers and updates, so a click takes effect in
// the same frame. Drawing comes last and shows the finished state.
void Application::Step(double seconds) {
    ++_context.frame;
    _scenes->ApplyPendingLoad();

    _input->BeginFrame();
    const glm::vec2 windowToPixel = WindowToPixel();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
            _quit = true;
        }
        _input->Handle(event, _renderer->Scaler(), windowToPixel);
    }
    if (_input->QuitRequested()) {
        _quit = true;
    }
    _events->Process(_input->Events());

    if (_manualClock) {
        // A negative length counts as zero, so the manual clock never runs backwards.
        _ownScheduler->AdvanceBy(std::max(0.0, seconds));
        // Work posted to the process-wide main-thread queue (hops from other threads) runs too;
        // its timers keep real time.
        Rx::MainThreadScheduler::Instance().RunDue();
    } else {
        _context.scheduler->RunDue();
    }
    const double now = _context.clock->NowSeconds();
    // After a stall of 2 seconds delta is 0.25, while the context's time still jumps the full 2
    // seconds. The same limit applies to headless steps longer than 0.25.
    const double delta = std::clamp(now - _lastFrameTime, 0.0, MaxFrameSeconds);
    _lastFrameTime = now;
    _context.time = now;
    _context.deltaTime = delta;

    // Tweens move first, so the scenes update with this frame's values.
    _context.tweens->Update(delta);
    _scenes->Update(delta);
    _audio->Update(delta);
    _frameCallbacks.Invoke(delta);
    // Waits until the updates and frame callbacks are through, so none of them loses an object
    // while running, and comes before drawing.
    _scenes->FlushDestroyed();

    if (DrawsFrames()) {
        DrawFrame();
    }
    if (_window != nullptr) {
        SDL_RenderPresent(_sdlRenderer);
        if (_options.vsync && !_presentWaits) {
            // Nothing waits for the display's refresh (the software renderer): keep to its rate
            // rather than draw frames nobody sees.
            KeepToTheRefreshRate();
        }
    }
}

void Application::RunFrames(int count) {
    // _quit is checked before each frame, so a quit during one frame prevents the next.
    for (int i = 0; i < count && !_quit; ++i) {
        RunFrame();
    }
}

// Without a limit it runs until something asks to quit; a limit of 0 runs no frame at all.
void Application::Run(std::optional<std::uint64_t> maxFrames) {
    std::uint64_t frames = 0;
    while (!_quit && (!maxFrames || frames < *maxFrames)) {
        RunFrame();
        ++frames;
        // Nothing else in the loop blocks without vsync, so a short sleep keeps it from taking a
        // whole processor core.
        if (!_options.headless && !_options.vsync) {
            SDL_Delay(1);
        }
    }
}

void Application::KeepToTheRefreshRate() {
    // Used when the display does not report a rate.
    int refresh = 60;
    if (SDL_DisplayMode mode{}; SDL_GetWindowDisplayMode(_window, &mode) == 0 && mode.refresh_rate > 0) {
        refresh = mode.refresh_rate;
    }
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 now = SDL_GetPerformanceCounter();
    // Moves the target by one refresh period from the last target, not from now, so small delays
    // do not add up. A frame that is already late resets the target to now, so no burst of frames
    // follows to catch up.
    _nextPresent = std::max(_nextPresent + frequency / static_cast<Uint64>(refresh), now);
    if (_nextPresent > now) {
        // With 1,000,000 ticks a second and 60 Hz a period is 16,666 ticks. A frame done 6,666
        // ticks into it has 10,000 left and sleeps 10 ms.
        SDL_Delay(static_cast<Uint32>((_nextPresent - now) * 1000 / frequency));
    }
}

void Application::DrawFrame() {
    if (_drawsIntoWindow) {
        // Made anew after a resize: asked for each frame.
        _renderer->SetOutputSurface(SDL_GetWindowSurface(_window));
    }
    _renderer->BeginFrame(_background);
    DrawContext draw{*_renderer, *_text, *_sprites};
    _scenes->Draw(draw);
}

SurfacePtr Application::CaptureFrame() {
    // Draws anew without moving time, because what the renderer holds after a present is
    // undefined.
    DrawFrame();
    return ScreenCapture::Capture(_sdlRenderer);
}

bool Application::SaveScreenshot(const std::filesystem::path& path) {
    SurfacePtr frame = CaptureFrame();
    // False both when the capture gave no picture and when the file could not be saved.
    return frame && ScreenCapture::SavePng(frame.get(), path);
}

// The callback gets the limited delta, after tweens, scenes and audio have updated and before the
// frame is drawn.
Rx::Disposable Application::OnFrame(std::function<void(double)> callback) {
    return _frameCallbacks.Subscribe(std::move(callback));
}

}  // namespace Whitmoor::Platform::Engine
