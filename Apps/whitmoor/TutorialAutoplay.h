#pragma once
// Plays the tutorial's own seat for --autoplay by pressing where the tutorial points, through the
// same taps a player makes: each message on once it waits for a tap, the highlighted tile and its
// confirm button, and the skip or vote button the spotlight shows. One press per 1.2 s of the
// frame clock, so the controls' own press limits never swallow one. Main thread, every frame.

namespace Whitmoor::Platform::Engine {
class Application;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Apps::Client {

class TutorialAutoplay {
public:
    explicit TutorialAutoplay(Platform::Engine::Application& app) : _app(app) {}

    void Update();

private:
    Platform::Engine::Application& _app;
    double _lastPress = -1.0e9;
};

}  // namespace Whitmoor::Apps::Client
