#pragma once
// The engine's services as the scene objects reach them (through Node::Context()): drawing,
// text, pictures, audio, preferences, input, the UI event system, scenes, the main-thread
// scheduler and tween runner of the frame loop, and the frame's time. Owned by the Application.

#include <cstdint>

namespace Whitmoor::Platform::Rx {
class IClock;
class MainThreadScheduler;
}  // namespace Whitmoor::Platform::Rx

namespace Whitmoor::Platform::Tween {
class TweenRunner;
}  // namespace Whitmoor::Platform::Tween

namespace Whitmoor::Platform::Engine {

class Renderer;
class TextRenderer;
class SpriteLibrary;
class AudioMixer;
class PreferenceStore;
class Input;
class EventSystem;
class SceneManager;

struct EngineContext {
    Renderer* renderer = nullptr;
    TextRenderer* text = nullptr;
    SpriteLibrary* sprites = nullptr;
    AudioMixer* audio = nullptr;
    PreferenceStore* preferences = nullptr;
    Input* input = nullptr;
    EventSystem* events = nullptr;
    SceneManager* scenes = nullptr;
    Rx::MainThreadScheduler* scheduler = nullptr;
    Tween::TweenRunner* tweens = nullptr;
    const Rx::IClock* clock = nullptr;

    // The frame being run: its number, its start on the clock, and the time since the last one.
    std::uint64_t frame = 0;
    double time = 0.0;
    double deltaTime = 0.0;
    bool headless = false;
};

}  // namespace Whitmoor::Platform::Engine
