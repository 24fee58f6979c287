#pragma once
// Input for tests and tools, sent through the same path as a player's: it posts SDL events
// (mouse, keys, text, IME composition) that the next frame reads like real ones. Points are in
// canvas units (1920 x 1080, origin at the lower left). Main thread only.

#include <SDL2/SDL.h>

#include <string_view>

#include <glm/glm.hpp>

namespace Whitmoor::Platform::Engine {

class Application;

class ScriptedInput {
public:
    explicit ScriptedInput(Application& app) : _app(app) {}

    void MoveTo(glm::vec2 canvasPoint);
    void Press(glm::vec2 canvasPoint);
    void Release(glm::vec2 canvasPoint);
    // Press and release in the same frame.
    void Tap(glm::vec2 canvasPoint);
    // Press at `from`, move in `steps` frames to `to`, release there: runs the frames.
    void Drag(glm::vec2 from, glm::vec2 to, int steps = 8);
    void Scroll(glm::vec2 canvasPoint, float stepsUp);

    void KeyDown(SDL_Keycode key, Uint16 modifiers = KMOD_NONE);
    void KeyUp(SDL_Keycode key, Uint16 modifiers = KMOD_NONE);
    // Down and up.
    void PressKey(SDL_Keycode key, Uint16 modifiers = KMOD_NONE);
    // Committed text, as a keyboard or an IME sends it.
    void TypeText(std::string_view utf8);
    // An IME composition in progress (empty text ends it).
    void Compose(std::string_view utf8, int cursor);

private:
    glm::ivec2 ToWindow(glm::vec2 canvasPoint) const;
    void Push(SDL_Event& event);

    Application& _app;
};

}  // namespace Whitmoor::Platform::Engine
