#pragma once
// A detective token: the meeple-like figure in its seat's colour, with the anchor points the UI
// pins to (top of the hat, middle of the body, the base, the face). Its local origin is the
// middle of its base, standing on whatever it is placed on. Main thread only.

#include <string>
#include <string_view>

#include "Platform/Engine/Board/BoardObject.h"

namespace Whitmoor::Platform::Engine::Board {

enum class TokenAnchor { Top, Middle, Bottom, Face };

class BoardToken : public BoardObject {
public:
    static constexpr const char* DefaultTag = "Token";

    explicit BoardToken(std::string name = {}, std::string tag = DefaultTag);

    glm::vec3 Color() const { return _color; }
    // Builds the figure in that colour.
    void SetColor(glm::vec3 color);

    glm::vec3 Anchor(TokenAnchor anchor) const;
    static std::string_view AnchorName(TokenAnchor anchor);

private:
    glm::vec3 _color{1.0f};
};

}  // namespace Whitmoor::Platform::Engine::Board
