/*
 * Gives a token its anchor points once, at construction, and rebuilds its figure whenever the
 * colour changes. Anchors are stored and looked up by the same names, so both go through
 * AnchorName.
 */
#include "Platform/Engine/Board/BoardToken.h"

#include <memory>
#include <utility>

#include "Platform/Engine/Board/BoardMeshes.h"

namespace Whitmoor::Platform::Engine::Board {

BoardToken::BoardToken(std::string name, std::string tag) : BoardObject(std::move(name), std::move(tag)) {
    SetAnchor(std::string(AnchorName(TokenAnchor::Top)), {0.0f, BoardMeshes::TokenHeight, 0.0f});
    SetAnchor(std::string(AnchorName(TokenAnchor::Middle)), {0.0f, 0.42f, 0.0f});
    SetAnchor(std::string(AnchorName(TokenAnchor::Bottom)), {0.0f, 0.0f, 0.0f});
    SetAnchor(std::string(AnchorName(TokenAnchor::Face)), {0.0f, 0.66f, -0.11f});
    // Gives the token a mesh from the start, in the default white.
    SetColor(_color);
}

void BoardToken::SetColor(glm::vec3 color) {
    _color = color;
    // The colour is part of the mesh, so tokens don't share meshes as tiles do.
    SetMesh(std::make_shared<const Mesh>(BoardMeshes::Token(color)));
}

glm::vec3 BoardToken::Anchor(TokenAnchor anchor) const {
    return AnchorPosition(AnchorName(anchor));
}

std::string_view BoardToken::AnchorName(TokenAnchor anchor) {
    switch (anchor) {
        case TokenAnchor::Top:
            return "Top";
        case TokenAnchor::Middle:
            return "Middle";
        case TokenAnchor::Bottom:
            return "Bottom";
        case TokenAnchor::Face:
            return "Face";
    }
    // Reached only by a value outside the enum.
    return "Bottom";
}

}  // namespace Whitmoor::Platform::Engine::Board
