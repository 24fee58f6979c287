#pragma once
// Shared pieces of the match views: placing nodes, looking up terms, the identity pictures and the
// shapes the panels are drawn with. Main thread only.

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "Platform/Engine/Render/Sprite.h"
#include "Platform/Engine/Scene/Node.h"

namespace Whitmoor::Platform::Engine {
class Text;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::UI::Style {

// Both anchors at `anchor`, the pivot at `pivot`, then position and size.
void Place(Platform::Engine::Node& node, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position,
           glm::vec2 size);
// The centre of the parent, a fixed-size node.
void PlaceCentered(Platform::Engine::Node& node, glm::vec2 position, glm::vec2 size);
// The term's text in the current language.
std::string Term(std::string_view key);
// "Detective", "Jack" or "Maniacs" -> its picture's name under Sprites/Common/Identity; anything
// else (a hidden identity) gives the uncertain picture.
std::string IdentityPicture(const std::string& identity);
// A picture of the packaged assets; empty outside a running scene.
Platform::Engine::Sprite Picture(Platform::Engine::Node& node, std::string_view folder,
                                 std::string_view name);
Platform::Engine::Sprite Rounded(Platform::Engine::Node& node, float radius);
Platform::Engine::Sprite Disc(Platform::Engine::Node& node, float radius);
// A round vote mark in a seat's colour, with a light ring, `size` across; added last to `parent`.
Platform::Engine::Node& AddVoterIcon(Platform::Engine::Node& parent, int order, float size);
// Centred single-block text in a colour.
void Centered(Platform::Engine::Text& text, float fontSize, bool bold);

}  // namespace Whitmoor::Scripts::Match::UI::Style
