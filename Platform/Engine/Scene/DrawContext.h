#pragma once
// What a node needs to draw itself: the renderer and the text and picture services.

namespace Whitmoor::Platform::Engine {

class Renderer;
class TextRenderer;
class SpriteLibrary;

struct DrawContext {
    Renderer& renderer;
    TextRenderer& text;
    SpriteLibrary& sprites;
};

}  // namespace Whitmoor::Platform::Engine
