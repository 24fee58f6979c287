#pragma once
// The shapes the result screens share: rounded buttons and panels in the palette's colours.
// Main thread only.

#include <string>

#include <glm/glm.hpp>

#include "Platform/Engine/Core/Color.h"
#include "Scripts/Common/Constants.h"
#include "Scripts/Common/Rank/RankEntity.h"

namespace Whitmoor::Platform::Engine {
class Button;
class Image;
class Node;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::Result::ResultStyle {

// A button at a position from its parent's centre, with a centred label of `fontSize`.
Platform::Engine::Button& AddButton(Platform::Engine::Node& parent, const std::string& name,
                                    glm::vec2 position, glm::vec2 size, float fontSize,
                                    const Platform::Engine::Color& fill,
                                    const Platform::Engine::Color& labelColor);
// The rank with its picture from the node's picture library. A record without rank data (an
// empty id: a match the backend gave no ranks) shows no rank; any other id outside the ladder
// throws as the ladder does.
Scripts::Common::Rank::RankEntity Rank(Platform::Engine::Node& node, const std::string& rankId,
                                       Scripts::Common::Constants::SideType ladder);
// Gives rounded corners to an image once the node is in a scene (Awake).
void Round(Platform::Engine::Image& image, float radius);

}  // namespace Whitmoor::Scripts::Match::Result::ResultStyle
