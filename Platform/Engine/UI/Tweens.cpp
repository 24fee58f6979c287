/*
 * Builds tweens that read and write one property of a node through its public getters and setters.
 * Most of the functions pair a ReadNode reader for the start value with an OnNode writer for each
 * step; Reveal and Count are given their start instead. Both wrappers hold the node by weak
 * pointer, so a tween neither keeps a node alive nor touches a freed one. Nothing is moved here:
 * the caller gets the tween back and runs it.
 */
#include "Platform/Engine/UI/Tweens.h"

#include <cmath>

#include "Platform/Engine/Scene/Node.h"
#include "Platform/Engine/UI/Graphic.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/ScrollArea.h"
#include "Platform/Engine/UI/Slider.h"
#include "Platform/Engine/UI/Text.h"

namespace Whitmoor::Platform::Engine::Tweens {

namespace {

// Runs `apply` on the node while it is alive.
template <class T, class F>
auto OnNode(T& node, F apply) {
    std::weak_ptr<Node> weak = node.Weak();
    // The generic parameter lets one wrapper carry floats, vectors, colours and strings. A node
    // can be marked destroyed while something still owns it, so both conditions are checked.
    return [weak, apply](const auto& value) {
        if (auto alive = weak.lock(); alive && !alive->IsDestroyed()) {
            // The cast is sound because the pointer was taken from a T; a Text passed in comes
            // back as a Text.
            apply(static_cast<T&>(*alive), value);
        }
    };
}

template <class T, class F>
auto ReadNode(T& node, F read) {
    std::weak_ptr<Node> weak = node.Weak();
    return [weak, read]() {
        auto alive = weak.lock();
        using Value = decltype(read(std::declval<T&>()));
        // A tween needs some value even when the node is gone, so it gets an empty one of the
        // reader's result type, such as 0 for a float. The writer then does nothing with the
        // result.
        return alive ? read(static_cast<T&>(*alive)) : Value{};
    };
}

}  // namespace

std::shared_ptr<Vector2Tween> Move(Node& node, glm::vec2 to, float duration) {
    // A reader is passed rather than the present position, which leaves the moment of taking the
    // start to the tween.
    return Vector2Tween::To(ReadNode(node, [](Node& n) { return n.Position(); }),
                            OnNode(node, [](Node& n, glm::vec2 v) { n.SetPosition(v); }), to, duration);
}

std::shared_ptr<FloatTween> MoveX(Node& node, float to, float duration) {
    return FloatTween::To(ReadNode(node, [](Node& n) { return n.Position().x; }),
                          OnNode(node,
                                 [](Node& n, float x) {
                                     // The y is read afresh at each step, so MoveX and MoveY can
                                     // run together on one node. At (3, 7), a step to x 5 writes
                                     // (5, 7) and keeps whatever y the other tween has set.
                                     n.SetPosition({x, n.Position().y});
                                 }),
                          to, duration);
}

std::shared_ptr<FloatTween> MoveY(Node& node, float to, float duration) {
    return FloatTween::To(ReadNode(node, [](Node& n) { return n.Position().y; }),
                          OnNode(node,
                                 [](Node& n, float y) {
                                     n.SetPosition({n.Position().x, y});
                                 }),
                          to, duration);
}

std::shared_ptr<Vector2Tween> Size(Node& node, glm::vec2 to, float duration) {
    return Vector2Tween::To(ReadNode(node, [](Node& n) { return n.Size(); }),
                            OnNode(node, [](Node& n, glm::vec2 v) { n.SetSize(v); }), to, duration);
}

std::shared_ptr<Vector2Tween> Scale(Node& node, glm::vec2 to, float duration) {
    return Vector2Tween::To(ReadNode(node, [](Node& n) { return n.Scale(); }),
                            OnNode(node, [](Node& n, glm::vec2 v) { n.SetScale(v); }), to, duration);
}

std::shared_ptr<Vector2Tween> Scale(Node& node, float to, float duration) {
    // One number scales both axes: 1.5 becomes (1.5, 1.5).
    return Scale(node, glm::vec2(to), duration);
}

std::shared_ptr<Vector3Tween> Rotate(Node& node, glm::vec3 to, float duration) {
    return Vector3Tween::To(ReadNode(node, [](Node& n) { return n.Rotation(); }),
                            OnNode(node, [](Node& n, glm::vec3 v) { n.SetRotation(v); }), to, duration);
}

std::shared_ptr<FloatTween> Fade(Node& node, float to, float duration) {
    // This is the node's opacity, a separate factor from the graphic's own alpha that FadeColor
    // changes. Text::Draw multiplies its draw colour's alpha by the opacity, so 0.5 and 0.5 come
    // out as 0.25.
    return FloatTween::To(ReadNode(node, [](Node& n) { return n.Opacity(); }),
                          OnNode(node, [](Node& n, float v) { n.SetOpacity(v); }), to, duration);
}

std::shared_ptr<ColorTween> ColorTo(Graphic& graphic, const Color& to, float duration) {
    return ColorTween::To(ReadNode(graphic, [](Graphic& g) { return g.Color(); }),
                          OnNode(graphic, [](Graphic& g, const Color& c) { g.SetColor(c); }), to, duration);
}

std::shared_ptr<FloatTween> FadeColor(Graphic& graphic, float to, float duration) {
    return FloatTween::To(ReadNode(graphic, [](Graphic& g) { return g.Alpha(); }),
                          OnNode(graphic, [](Graphic& g, float a) { g.SetAlpha(a); }), to, duration);
}

std::shared_ptr<FloatTween> Fill(Image& image, float to, float duration) {
    return FloatTween::To(ReadNode(image, [](Image& i) { return i.FillAmount(); }),
                          OnNode(image, [](Image& i, float v) { i.SetFillAmount(v); }), to, duration);
}

std::shared_ptr<JumpTween> Jump(Node& node, glm::vec2 to, float power, int jumps, float duration) {
    return JumpTween::Create(ReadNode(node, [](Node& n) { return n.Position(); }),
                             OnNode(node, [](Node& n, glm::vec2 v) { n.SetPosition(v); }), to, power, jumps,
                             duration);
}

std::shared_ptr<FloatTween> Reveal(Text& text, float duration) {
    // The count is taken once, here, so set the text before calling this. A text set later is
    // still revealed only up to the old count.
    const auto count = static_cast<float>(text.CharacterCount());
    auto tween =
        FloatTween::FromTo(0.0f, count,
                           OnNode(text,
                                  [](Text& t, float shown) {
                                      // Rounding down shows a character only once it is fully
                                      // reached: 4.9 shows 4. The small addition catches values
                                      // just short of a whole number, so 4.99995 shows 5. The
                                      // count stays set after the tween, so a longer text set
                                      // afterwards is cut off until SetRevealCount is called with
                                      // nothing.
                                      t.SetRevealCount(static_cast<std::size_t>(std::floor(shown + 1e-4f)));
                                  }),
                           duration);
    // An even pace: 20 characters over 2 seconds is one every 0.1 seconds. An ease that dips below
    // 0 would not do here, since converting a negative float to std::size_t is undefined.
    tween->SetEase(Tween::Ease::Linear);
    return tween;
}

std::shared_ptr<Vector2Tween> ScrollTo(ScrollArea& area, glm::vec2 to, float duration) {
    return Vector2Tween::To(ReadNode(area, [](ScrollArea& a) { return a.NormalizedPosition(); }),
                            OnNode(area, [](ScrollArea& a, glm::vec2 v) { a.SetNormalizedPosition(v); }), to,
                            duration);
}

std::shared_ptr<FloatTween> SliderTo(Slider& slider, float to, float duration) {
    return FloatTween::To(ReadNode(slider, [](Slider& s) { return s.Value(); }),
                          OnNode(slider, [](Slider& s, float v) { s.SetValue(v); }), to, duration);
}

std::shared_ptr<Tween::NumberCountTween> Count(Text& text, long long from, long long to, float duration,
                                               std::function<std::string(long long)> format) {
    return Tween::NumberCountTween::Create(
        from, to, OnNode(text, [](Text& t, const std::string& shown) { t.SetText(shown); }), duration,
        std::move(format));
}

}  // namespace Whitmoor::Platform::Engine::Tweens
