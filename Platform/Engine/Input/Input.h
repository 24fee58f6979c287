#pragma once
// The frame's input: SDL events turned into canvas-space input events, and the pointer and key
// state that per-frame code asks about ("did the pointer go down this frame, and where?").
// Fed by the frame loop from SDL's queue; scripted input enters the same queue. Main thread only.

#include <SDL2/SDL.h>

#include <set>
#include <vector>

#include <glm/glm.hpp>

#include "Platform/Engine/Input/InputEvent.h"
#include "Platform/Engine/Render/CanvasScaler.h"

namespace Whitmoor::Platform::Engine {

class Input {
public:
    // Forgets the last frame's events and "this frame" flags.
    void BeginFrame();
    // `windowToPixel`: output pixels per window point (2 on a high-density screen).
    void Handle(const SDL_Event& event, const CanvasScaler& scaler, glm::vec2 windowToPixel);

    const std::vector<InputEvent>& Events() const { return _events; }

    glm::vec2 PointerPosition() const { return _pointer; }
    glm::vec2 PointerPixel() const { return _pointerPixel; }
    bool IsPointerDown() const { return _down; }
    bool PointerWentDown() const { return _wentDown; }
    bool PointerWentUp() const { return _wentUp; }
    // Where the pointer went down this frame (valid when PointerWentDown).
    glm::vec2 PointerDownPosition() const { return _downPosition; }

    bool KeyWentDown(SDL_Keycode key) const { return _keysDown.contains(key); }
    bool IsKeyHeld(SDL_Keycode key) const { return _keysHeld.contains(key); }
    bool QuitRequested() const { return _quit; }

private:
    void Add(InputEvent event);

    std::vector<InputEvent> _events;
    glm::vec2 _pointer{0.0f};
    glm::vec2 _pointerPixel{0.0f};
    glm::vec2 _downPosition{0.0f};
    bool _down = false;
    bool _wentDown = false;
    bool _wentUp = false;
    bool _quit = false;
    std::set<SDL_Keycode> _keysDown;
    std::set<SDL_Keycode> _keysHeld;
};

}  // namespace Whitmoor::Platform::Engine
