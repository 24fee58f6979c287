#pragma once
// A node that draws something in a colour (an image, a text): the colour multiplies what it draws
// and its alpha fades it, on top of the node's opacity. Main thread only.

#include <string>
#include <utility>

#include "Platform/Engine/Core/Color.h"
#include "Platform/Engine/Scene/Node.h"

namespace Whitmoor::Platform::Engine {

class Graphic : public Node {
public:
    explicit Graphic(std::string name = {}) : Node(std::move(name)) {}

    const Engine::Color& Color() const { return _color; }
    virtual void SetColor(const Engine::Color& color) { _color = color; }
    // Only the colour's alpha.
    float Alpha() const { return _color.a; }
    void SetAlpha(float alpha) { SetColor(_color.WithAlpha(alpha)); }

    // A second colour multiplied in, kept apart from the colour so that a widget's state tint
    // (pressed, disabled) and a tween of the colour do not overwrite each other.
    const Engine::Color& Tint() const { return _tint; }
    void SetTint(const Engine::Color& tint) { _tint = tint; }
    Engine::Color DrawColor() const { return _color * _tint; }

protected:
    Engine::Color _color = Engine::Color::White();
    Engine::Color _tint = Engine::Color::White();
};

}  // namespace Whitmoor::Platform::Engine
