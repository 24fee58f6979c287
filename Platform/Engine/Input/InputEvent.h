#pragma once
// One input happening of a frame, already in canvas units: the pointer (mouse and touch are one
// pointer), the wheel, keys, committed text and IME composition.

#include <SDL2/SDL.h>

#include <string>

#include <glm/glm.hpp>

namespace Whitmoor::Platform::Engine {

enum class InputEventType {
    PointerDown,
    PointerUp,
    PointerMove,
    Scroll,
    KeyDown,
    KeyUp,
    TextInput,
    TextEditing
};

struct InputEvent {
    InputEventType type = InputEventType::PointerMove;
    // Canvas units (Y up) and output pixels (Y down), for pointer events.
    glm::vec2 position{0.0f};
    glm::vec2 pixel{0.0f};
    // Wheel steps, positive away from the user (up) and to the right.
    glm::vec2 scroll{0.0f};
    SDL_Keycode key = SDLK_UNKNOWN;
    Uint16 modifiers = 0;
    bool repeat = false;
    // Committed text (TextInput) or the composition being edited (TextEditing).
    std::string text;
    int editCursor = 0;
};

}  // namespace Whitmoor::Platform::Engine
