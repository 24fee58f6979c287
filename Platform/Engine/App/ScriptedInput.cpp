/*
 * Turns canvas-space gestures, keys and text into SDL events and puts them on SDL's queue, where
 * they wait until a frame reads them. Pointer methods convert their point first; every event
 * starts zeroed, carries the application's window id and leaves through one common push. Only a
 * drag runs frames itself, so after anything else the caller has to run one before the input takes
 * effect.
 */
#include "Platform/Engine/App/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Platform/Engine/App/Application.h"
#include "Platform/Engine/Render/Renderer.h"

namespace Whitmoor::Platform::Engine {

// Goes by way of output pixels, because the scaler knows only those while SDL mouse events count
// in window points. At two pixels per point, pixel (300, 101) becomes (150, 50.5) and rounds to
// (150, 51).
glm::ivec2 ScriptedInput::ToWindow(glm::vec2 canvasPoint) const {
    const glm::vec2 pixel = _app.GetRenderer().Scaler().CanvasToPixel(canvasPoint);
    const glm::vec2 window = pixel / _app.WindowToPixel();
    return {static_cast<int>(std::lround(window.x)), static_cast<int>(std::lround(window.y))};
}

void ScriptedInput::Push(SDL_Event& event) {
    event.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

// Only the absolute position is filled in. The relative motion and the held-button state stay
// zero, even in the middle of a drag.
void ScriptedInput::MoveTo(glm::vec2 canvasPoint) {
    const glm::ivec2 at = ToWindow(canvasPoint);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = _app.WindowId();
    event.motion.x = at.x;
    event.motion.y = at.y;
    Push(event);
}

void ScriptedInput::Press(glm::vec2 canvasPoint) {
    // The pointer has to be at the point before the button goes down there, so the motion is
    // queued first.
    MoveTo(canvasPoint);
    const glm::ivec2 at = ToWindow(canvasPoint);
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = _app.WindowId();
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.clicks = 1;
    event.button.x = at.x;
    event.button.y = at.y;
    Push(event);
}

void ScriptedInput::Release(glm::vec2 canvasPoint) {
    MoveTo(canvasPoint);
    const glm::ivec2 at = ToWindow(canvasPoint);
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONUP;
    event.button.windowID = _app.WindowId();
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = at.x;
    event.button.y = at.y;
    Push(event);
}

void ScriptedInput::Tap(glm::vec2 canvasPoint) {
    Press(canvasPoint);
    Release(canvasPoint);
}

// Takes steps + 2 frames: one for the press, one for each move, one for the release. From x = 0 to
// 80 in 8 steps the pointer stops at 10, 20 and so on up to 80, in 10 frames. Calling this from
// inside a frame would nest frames.
void ScriptedInput::Drag(glm::vec2 from, glm::vec2 to, int steps) {
    // Zero would leave out the moves, so at least one step always lands on `to` before the
    // release.
    steps = std::max(1, steps);
    Press(from);
    _app.RunFrame();
    for (int i = 1; i <= steps; ++i) {
        MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        _app.RunFrame();
    }
    Release(to);
    _app.RunFrame();
}

void ScriptedInput::Scroll(glm::vec2 canvasPoint, float stepsUp) {
    MoveTo(canvasPoint);
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = _app.WindowId();
    // The whole-step field loses fractions, which only preciseY keeps: 0.4 gives y = 0 and
    // preciseY = 0.4.
    event.wheel.y = static_cast<Sint32>(std::lround(stepsUp));
    event.wheel.preciseY = stepsUp;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Push(event);
}

void ScriptedInput::KeyDown(SDL_Keycode key, Uint16 modifiers) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = _app.WindowId();
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    // The modifiers travel on this event only; pushing it does not change the state
    // SDL_GetModState reports.
    event.key.keysym.mod = modifiers;
    Push(event);
}

void ScriptedInput::KeyUp(SDL_Keycode key, Uint16 modifiers) {
    SDL_Event event{};
    event.type = SDL_KEYUP;
    event.key.windowID = _app.WindowId();
    event.key.state = SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = modifiers;
    Push(event);
}

void ScriptedInput::PressKey(SDL_Keycode key, Uint16 modifiers) {
    KeyDown(key, modifiers);
    KeyUp(key, modifiers);
}

void ScriptedInput::TypeText(std::string_view utf8) {
    // SDL carries at most 31 bytes per event; split on character boundaries.
    std::size_t start = 0;
    while (start < utf8.size()) {
        std::size_t end = std::min(utf8.size(), start + SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
        // A byte of the form 10xxxxxx continues a character, so the cut moves back to that
        // character's first byte. Eleven 3-byte characters make 33 bytes: the cut at 31 falls
        // inside the last one and moves to 30, giving events of 30 and 3 bytes.
        while (end < utf8.size() && end > start && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) {
            --end;
        }
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = _app.WindowId();
        std::memcpy(event.text.text, utf8.data() + start, end - start);
        event.text.text[end - start] = '\0';
        Push(event);
        start = end;
    }
}

void ScriptedInput::Compose(std::string_view utf8, int cursor) {
    SDL_Event event{};
    event.type = SDL_TEXTEDITING;
    event.edit.windowID = _app.WindowId();
    // Text too long for one event is cut at a character boundary and the rest dropped, unlike in
    // TypeText, which sends more events. The cursor is passed on as given, even after a cut.
    std::size_t length = std::min(utf8.size(), static_cast<std::size_t>(SDL_TEXTEDITINGEVENT_TEXT_SIZE - 1));
    while (length < utf8.size() && length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) {
        --length;
    }
    std::memcpy(event.edit.text, utf8.data(), length);
    event.edit.text[length] = '\0';
    event.edit.start = cursor;
    event.edit.length = 0;
    Push(event);
}

}  // namespace Whitmoor::Platform::Engine
