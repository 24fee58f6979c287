/*
 * Small stateless helpers that the match views call to place nodes, look up terms and fetch
 * sprites. Sprites come from the library held by the node's context, and an empty sprite is
 * returned when either is absent. Views can therefore call the helpers at any time, but need to
 * ask again once a context exists to get the real picture.
 */
#include "Scripts/Match/UI/MatchUIStyle.h"

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/Assets/SpriteLibrary.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Localization/TermTable.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"

namespace Whitmoor::Scripts::Match::UI::Style {

namespace Engine = Platform::Engine;

void Place(Engine::Node& node, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
    node.SetAnchor(anchor);
    node.SetPivot(pivot);
    node.SetPosition(position);
    node.SetSize(size);
}

void PlaceCentered(Engine::Node& node, glm::vec2 position, glm::vec2 size) {
    Place(node, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
}

std::string Term(std::string_view key) {
    return Platform::Localization::TermTable::Instance().Get(key);
}

// The result is a file name and not the identity itself: "Maniacs" becomes the singular
// "identity_maniac".
std::string IdentityPicture(const std::string& identity) {
    if (identity == "Detective") {
        return "identity_detective";
    }
    if (identity == "Jack") {
        return "identity_jack";
    }
    if (identity == "Maniacs") {
        return "identity_maniac";
    }
    return "identity_uncertain";
}

Engine::Sprite Picture(Engine::Node& node, std::string_view folder, std::string_view name) {
    auto* context = node.Context();
    if (context == nullptr || context->sprites == nullptr) {
        return {};
    }
    return context->sprites->Load(folder, name);
}

Engine::Sprite Rounded(Engine::Node& node, float radius) {
    auto* context = node.Context();
    // The context is tested before its library, since a node may have neither yet.
    return context != nullptr && context->sprites != nullptr ? context->sprites->RoundedRect(radius)
                                                             : Engine::Sprite{};
}

Engine::Sprite Disc(Engine::Node& node, float radius) {
    auto* context = node.Context();
    return context != nullptr && context->sprites != nullptr ? context->sprites->Circle(radius)
                                                             : Engine::Sprite{};
}

Engine::Node& AddVoterIcon(Engine::Node& parent, int order, float size) {
    auto& icon = parent.AddChild<Engine::Node>("Voter");
    icon.SetSize({size, size});
    auto& ring = icon.AddChild<Engine::Image>("Ring");
    // Negative insets make the ring reach 3 units past the icon on each side. For a size of 32 the
    // ring is 38 across with radius 19, and the fill has radius 16.
    ring.Stretch({-3, -3, -3, -3});
    // Sprites are fetched through the parent's context, so the parent should already be in a
    // scene.
    ring.SetSprite(Disc(parent, size / 2.0f + 3.0f));
    ring.SetColor(Engine::Color::White().WithAlpha(0.9f));
    ring.SetBlocksPointer(false);
    // The fill is added after the ring so that it is drawn over it and leaves only the rim
    // visible.
    auto& fill = icon.AddChild<Engine::Image>("Fill");
    fill.Stretch();
    fill.SetSprite(Disc(parent, size / 2.0f));
    fill.SetColor(Common::Shell::WhitmoorColors::GetPlayerColor(order));
    fill.SetBlocksPointer(false);
    return icon;
}

void Centered(Engine::Text& text, float fontSize, bool bold) {
    text.SetFontSize(fontSize);
    text.SetBold(bold);
    text.SetAlignment(Engine::HorizontalAlign::Center, Engine::VerticalAlign::Middle);
}

}  // namespace Whitmoor::Scripts::Match::UI::Style
