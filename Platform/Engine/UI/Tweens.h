#pragma once
// Tweens of the animatable properties of nodes and widgets: position, size, scale, rotation,
// opacity, colour, fill, jumps, typed-out and counting text. Each returns a tween to place in a
// sequence. The tweens hold their node weakly: a node destroyed mid-tween is simply no longer
// moved. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "Platform/Engine/Core/Color.h"
#include "Platform/Tween/JumpTween.h"
#include "Platform/Tween/NumberCountTween.h"
#include "Platform/Tween/ValueTween.h"

namespace Whitmoor::Platform::Engine {

class Node;
class Graphic;
class Image;
class Text;
class ScrollArea;
class Slider;

namespace Tweens {

using FloatTween = Tween::ValueTween<float>;
using Vector2Tween = Tween::ValueTween<glm::vec2>;
using Vector3Tween = Tween::ValueTween<glm::vec3>;
using ColorTween = Tween::ValueTween<Color>;
using JumpTween = Tween::JumpTween<glm::vec2>;

// The node's position (its pivot's offset from its anchors).
std::shared_ptr<Vector2Tween> Move(Node& node, glm::vec2 to, float duration);
std::shared_ptr<FloatTween> MoveX(Node& node, float to, float duration);
std::shared_ptr<FloatTween> MoveY(Node& node, float to, float duration);
std::shared_ptr<Vector2Tween> Size(Node& node, glm::vec2 to, float duration);
std::shared_ptr<Vector2Tween> Scale(Node& node, glm::vec2 to, float duration);
std::shared_ptr<Vector2Tween> Scale(Node& node, float to, float duration);
// Euler angles in degrees.
std::shared_ptr<Vector3Tween> Rotate(Node& node, glm::vec3 to, float duration);
// The node's (group) opacity.
std::shared_ptr<FloatTween> Fade(Node& node, float to, float duration);
std::shared_ptr<ColorTween> ColorTo(Graphic& graphic, const Color& to, float duration);
// Only the colour's alpha.
std::shared_ptr<FloatTween> FadeColor(Graphic& graphic, float to, float duration);
std::shared_ptr<FloatTween> Fill(Image& image, float to, float duration);
// Jumps from where the node is to `to`, `power` units high, `jumps` times.
std::shared_ptr<JumpTween> Jump(Node& node, glm::vec2 to, float power, int jumps, float duration);
// Types the text's characters out over the duration (the layout stays put while it types).
std::shared_ptr<FloatTween> Reveal(Text& text, float duration);
// The scroll area's normalised position (x: 0 left .. 1 right; y: 1 top .. 0 bottom).
std::shared_ptr<Vector2Tween> ScrollTo(ScrollArea& area, glm::vec2 to, float duration);
// The slider's value (raising its change event as it moves).
std::shared_ptr<FloatTween> SliderTo(Slider& slider, float to, float duration);
// Counts a number up or down on the text.
std::shared_ptr<Tween::NumberCountTween> Count(Text& text, long long from, long long to, float duration,
                                               std::function<std::string(long long)> format = nullptr);

}  // namespace Tweens

}  // namespace Whitmoor::Platform::Engine
