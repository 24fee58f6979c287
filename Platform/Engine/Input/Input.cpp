/*
 * Translates SDL events into InputEvents for the current frame and keeps the pointer and key state
 * beside them. BeginFrame has to run before the frame's Handle calls, because it empties what they
 * collect. Mouse coordinates go from window points to output pixels to canvas units, and an event
 * keeps the last two forms.
 */
#include "Platform/Engine/Input/Input.h"

#include <utility>

namespace Whitmoor::Platform::Engine {

// The button state, held keys, pointer position and quit request are left alone, since they
// outlive a frame.
void Input::BeginFrame() {
    _events.clear();
    _wentDown = false;
    _wentUp = false;
    _keysDown.clear();
}

void Input::Add(InputEvent event) {
    _events.push_back(std::move(event));
}

void Input::Handle(const SDL_Event& event, const CanvasScaler& scaler, glm::vec2 windowToPixel) {
    // Besides building the event, this stores the pointer position, which wheel events reuse
    // later. With a windowToPixel of 2, window point (100, 50) becomes pixel (200, 100) before the
    // scaler maps it to the canvas.
    const auto pointerAt = [&](int x, int y, InputEventType type) {
        InputEvent e;
        e.type = type;
        e.pixel = glm::vec2(static_cast<float>(x), static_cast<float>(y)) * windowToPixel;
        e.position = scaler.PixelToCanvas(e.pixel);
        _pointer = e.position;
        _pointerPixel = e.pixel;
        return e;
    };
    switch (event.type) {
        case SDL_QUIT:
            _quit = true;
            break;
        case SDL_MOUSEMOTION:
            Add(pointerAt(event.motion.x, event.motion.y, InputEventType::PointerMove));
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                InputEvent e = pointerAt(event.button.x, event.button.y, InputEventType::PointerDown);
                _down = true;
                _wentDown = true;
                // With two presses in one frame, the later position wins.
                _downPosition = e.position;
                Add(std::move(e));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) {
                Add(pointerAt(event.button.x, event.button.y, InputEventType::PointerUp));
                // _wentDown stays set, so a press and release within one frame still shows as
                // both, with _down already false.
                _down = false;
                _wentUp = true;
            }
            break;
        case SDL_MOUSEWHEEL: {
            InputEvent e;
            e.type = InputEventType::Scroll;
            // The wheel event takes the last known pointer position, so a scroll can be matched to
            // what lies under the pointer.
            e.position = _pointer;
            e.pixel = _pointerPixel;
            // SDL reports a flipped wheel with opposite signs; negating it keeps the sign meaning
            // the same for readers of `scroll`.
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            e.scroll = glm::vec2(event.wheel.preciseX, event.wheel.preciseY) * flip;
            Add(std::move(e));
            break;
        }
        case SDL_KEYDOWN: {
            InputEvent e;
            e.type = InputEventType::KeyDown;
            e.key = event.key.keysym.sym;
            e.modifiers = event.key.keysym.mod;
            e.repeat = event.key.repeat != 0;
            // Auto-repeat events land here too, so KeyWentDown is true again in a frame with a
            // repeat; the event's `repeat` tells them apart.
            _keysDown.insert(e.key);
            _keysHeld.insert(e.key);
            Add(std::move(e));
            break;
        }
        case SDL_KEYUP: {
            InputEvent e;
            e.type = InputEventType::KeyUp;
            e.key = event.key.keysym.sym;
            e.modifiers = event.key.keysym.mod;
            // _keysDown keeps the key until the next BeginFrame, so a tap shorter than a frame is
            // still seen.
            _keysHeld.erase(e.key);
            Add(std::move(e));
            break;
        }
        case SDL_TEXTINPUT: {
            InputEvent e;
            e.type = InputEventType::TextInput;
            e.text = event.text.text;
            Add(std::move(e));
            break;
        }
        case SDL_TEXTEDITING: {
            InputEvent e;
            e.type = InputEventType::TextEditing;
            e.text = event.edit.text;
            e.editCursor = event.edit.start;
            Add(std::move(e));
            break;
        }
        default:
            break;
    }
}

}  // namespace Whitmoor::Platform::Engine
