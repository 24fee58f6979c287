/*
 * Draws a sprite, or a plain colour when there is none, into the node's rectangle. Draw combines
 * colour, tint and opacity, fits the rectangle to the picture's aspect if asked, and then picks
 * one of four ways: whole, nine-sliced, cropped along an axis, or swept around the centre. Each
 * way works in the node's local space with y upwards and goes through the world matrix last, so
 * rotation and scale apply to all of them. Pictures store their top row first, which is why source
 * rows are flipped along the way.
 */
#include "Platform/Engine/UI/Image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "Platform/Engine/Core/Affine2D.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Scene/DrawContext.h"

namespace Whitmoor::Platform::Engine {

namespace {

// Corners run around the rectangle from its lower left: lower right, upper right, upper left. Each
// is transformed on its own, so a rotated node gives a rotated quad.
Quad QuadOf(const glm::mat3& world, const Rect& rect) {
    return Quad{Affine2D::Apply(world, {rect.x, rect.y}),
                Affine2D::Apply(world, {rect.x + rect.width, rect.y}),
                Affine2D::Apply(world, {rect.x + rect.width, rect.y + rect.height}),
                Affine2D::Apply(world, {rect.x, rect.y + rect.height})};
}

void DrawPart(Renderer& renderer, const Sprite& sprite, const SDL_Rect& source, const Quad& quad,
              Color tint) {
    if (sprite.IsEmpty()) {
        renderer.FillQuad(quad, tint);
    } else if (source.w > 0 && source.h > 0) {
        renderer.DrawQuad(sprite.texture.get(), &source, quad, tint);
    }
}

}  // namespace

Image::Image(std::string name) : Graphic(std::move(name)) {
    SetBlocksPointer(true);
}

void Image::SetSprite(Engine::Sprite sprite) {
    _sprite = std::move(sprite);
    // A sprite with borders turns a Simple image into a Sliced one, while Filled stays as it is.
    // The type does not switch back for a later sprite without borders; Draw then falls through to
    // the plain quad.
    if (_type == ImageType::Simple && _sprite.border != glm::vec4(0.0f)) {
        _type = ImageType::Sliced;
    }
}

void Image::SetNativeSize() {
    if (!_sprite.IsEmpty()) {
        // Size comes on top of what stretched anchors take from the parent, so that share is
        // subtracted to end up at the sprite's own size.
        SetSize(_sprite.size -
                (AnchorMax() - AnchorMin()) * (Parent() != nullptr ? Parent()->RectSize() : glm::vec2(0)));
    }
}

void Image::SetFillAmount(float amount) {
    _fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

void Image::Draw(DrawContext& context, const NodeGeometry& geometry) {
    const Engine::Color base = DrawColor();
    const Engine::Color tint = base.WithAlpha(base.a * geometry.opacity);
    if (tint.a <= 0.0f) {
        return;
    }
    Rect rect = geometry.rect;
    if (_preserveAspect && !_sprite.IsEmpty() && _sprite.size.x > 0 && _sprite.size.y > 0 &&
        rect.height > 0) {
        const float aspect = _sprite.size.x / _sprite.size.y;
        // The rectangle shrinks to the picture's shape and stays centred. A 200 x 100 sprite has
        // aspect 2; in a 300 x 100 rectangle the ratio is 3, so the width becomes 200 and x moves
        // by 50.
        if (rect.width / rect.height > aspect) {
            const float width = rect.height * aspect;
            rect.x += (rect.width - width) * 0.5f;
            rect.width = width;
        } else {
            const float height = rect.width / aspect;
            rect.y += (rect.height - height) * 0.5f;
            rect.height = height;
        }
    }
    if (_type == ImageType::Sliced && !_sprite.IsEmpty() && _sprite.border != glm::vec4(0.0f)) {
        DrawSliced(context, geometry, rect, tint);
    } else if (_type == ImageType::Filled) {
        if (_fillMethod == FillMethod::Radial) {
            DrawRadial(context, geometry, rect, tint);
        } else {
            DrawFilled(context, geometry, rect, tint);
        }
    } else {
        DrawPart(context.renderer, _sprite, _sprite.source, QuadOf(geometry.world, rect), tint);
    }
}

void Image::DrawSliced(DrawContext& context, const NodeGeometry& geometry, const Rect& rect,
                       Engine::Color tint) {
    glm::vec4 border = _sprite.border * _sliceScale;  // left, bottom, right, top in canvas units
    // Borders wider than the rectangle shrink together so the corners still meet.
    const float across = border.x + border.z;
    const float down = border.y + border.w;
    // Both sides shrink by the same factor: borders of 30 and 30 in a width of 40 become 30 * 40 /
    // 60 = 20 each, leaving no middle column.
    if (across > rect.width && across > 0) {
        border.x *= rect.width / across;
        border.z *= rect.width / across;
    }
    if (down > rect.height && down > 0) {
        border.y *= rect.height / down;
        border.w *= rect.height / down;
    }
    const float ppu = _sprite.PixelsPerUnit();
    const SDL_Rect& s = _sprite.source;
    const std::array<float, 4> xs{rect.x, rect.x + border.x, rect.x + rect.width - border.z,
                                  rect.x + rect.width};
    const std::array<float, 4> ys{rect.y, rect.y + border.y, rect.y + rect.height - border.w,
                                  rect.y + rect.height};
    // Source cuts use the sprite's unscaled border, converted from canvas units to pixels. The
    // slice scale and the shrinking above change how large the corners are drawn, not which pixels
    // they show.
    const auto px = [ppu](float units) { return static_cast<int>(std::lround(units * ppu)); };
    const glm::vec4 sourceBorder = _sprite.border;
    const std::array<int, 4> us{s.x, s.x + px(sourceBorder.x), s.x + s.w - px(sourceBorder.z), s.x + s.w};
    // Source rows from the bottom of the picture up (pictures store the top row first).
    const std::array<int, 4> vs{s.y + s.h, s.y + s.h - px(sourceBorder.y), s.y + px(sourceBorder.w), s.y};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            // Skips the empty middle left when the borders use up the whole width or height.
            if (cell.width <= 0.0f || cell.height <= 0.0f) {
                continue;
            }
            const Quad quad = QuadOf(geometry.world, cell);
            // With a plain interior, the edges and the centre are filled with the tint alone, and
            // just the four corners read the texture.
            if (_sprite.plainInterior && (i == 1 || j == 1)) {
                context.renderer.FillQuad(quad, tint);
                continue;
            }
            // The rows in vs run downwards as j goes up, so vs[j + 1] is the upper edge of the
            // band and the difference is its positive height.
            const SDL_Rect source{us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]};
            DrawPart(context.renderer, _sprite, source, quad, tint);
        }
    }
}

// Cuts the rectangle and the source by the same fraction, so the picture is uncovered rather than
// squeezed.
void Image::DrawFilled(DrawContext& context, const NodeGeometry& geometry, const Rect& rect,
                       Engine::Color tint) {
    if (_fillAmount <= 0.0f) {
        return;
    }
    Rect part = rect;
    SDL_Rect source = _sprite.source;
    const float a = _fillAmount;
    if (_fillMethod == FillMethod::Horizontal) {
        part.width = rect.width * a;
        const int sourceWidth = static_cast<int>(std::lround(static_cast<float>(source.w) * a));
        if (_fillReversed) {
            // Reversed, the fill grows from the right edge, so both the drawn part and its source
            // columns move to that side.
            part.x = rect.x + rect.width - part.width;
            source.x += source.w - sourceWidth;
        }
        source.w = sourceWidth;
    } else {
        part.height = rect.height * a;
        const int sourceHeight = static_cast<int>(std::lround(static_cast<float>(source.h) * a));
        // A vertical fill grows from the bottom, or from the top when reversed. From the bottom it
        // needs the last stored rows: with a source height of 80 and an amount of 0.25, it keeps
        // 20 rows and skips 60.
        if (_fillReversed) {
            part.y = rect.y + rect.height - part.height;
        } else {
            source.y += source.h - sourceHeight;
        }
        source.h = sourceHeight;
    }
    DrawPart(context.renderer, _sprite, source, QuadOf(geometry.world, part), tint);
}

void Image::DrawRadial(DrawContext& context, const NodeGeometry& geometry, const Rect& rect,
                       Engine::Color tint) {
    if (_fillAmount <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f) {
        return;
    }
    const glm::vec2 centre = rect.Center();
    const glm::vec2 half = rect.Size() * 0.5f;
    // Sends a ray from the centre at the given turn and returns where it leaves the rectangle: the
    // nearer of the side and the top or bottom edge. A ray parallel to an edge pair gets a huge
    // distance, which avoids dividing by zero.
    const auto boundaryAt = [&](float turn) {
        // Turn 0 is straight up; clockwise unless reversed.
        const float angle = turn * 2.0f * std::numbers::pi_v<float>;
        glm::vec2 direction{std::sin(angle), std::cos(angle)};
        if (_fillReversed) {
            direction.x = -direction.x;
        }
        const float tx = std::abs(direction.x) > 1e-6f ? half.x / std::abs(direction.x) : 1e9f;
        const float ty = std::abs(direction.y) > 1e-6f ? half.y / std::abs(direction.y) : 1e9f;
        return centre + direction * std::min(tx, ty);
    };
    const SDL_Color c = Renderer::ToSdl(tint);
    // Stay at 1 without a texture, so the divisions in vertexAt remain valid.
    int tw = 1;
    int th = 1;
    if (!_sprite.IsEmpty()) {
        SDL_QueryTexture(_sprite.texture.get(), nullptr, nullptr, &tw, &th);
    }
    const SDL_Rect& s = _sprite.source;
    // Triangles are given in screen pixels, so the canvas scaling is applied here. Texture
    // coordinates are fractions of the whole texture, with v flipped because local y grows
    // upwards.
    const auto vertexAt = [&](glm::vec2 local) {
        const glm::vec2 pixel =
            context.renderer.Scaler().CanvasToPixel(Affine2D::Apply(geometry.world, local));
        const float u =
            (static_cast<float>(s.x) + (local.x - rect.x) / rect.width * static_cast<float>(s.w)) /
            static_cast<float>(tw);
        const float v =
            (static_cast<float>(s.y) + (1.0f - (local.y - rect.y) / rect.height) * static_cast<float>(s.h)) /
            static_cast<float>(th);
        return SDL_Vertex{{pixel.x, pixel.y}, c, {u, v}};
    };
    constexpr int segmentsPerTurn = 64;
    // The step count follows the filled share, so the steps stay about equally fine: 0.25 gives 16
    // segments.
    const int segments = std::max(1, static_cast<int>(std::ceil(_fillAmount * segmentsPerTurn)));
    std::vector<SDL_Vertex> vertices{vertexAt(centre)};
    std::vector<int> indices;
    // Corners must be vertices too, or the fill would cut across them.
    std::vector<float> turns;
    for (int k = 0; k <= segments; ++k) {
        turns.push_back(_fillAmount * static_cast<float>(k) / static_cast<float>(segments));
    }
    for (const float cornerTurn : {0.125f, 0.375f, 0.625f, 0.875f}) {
        // The turn at which the ray meets the upper right corner; the other three follow by
        // symmetry. A square gives 0.125, a wider rectangle more. The listed cornerTurn values
        // just choose the quadrant.
        const float corner = std::atan2(half.x, half.y) / (2.0f * std::numbers::pi_v<float>);
        const float base = cornerTurn < 0.5f ? (cornerTurn < 0.25f ? corner : 0.5f - corner)
                                             : (cornerTurn < 0.75f ? 0.5f + corner : 1.0f - corner);
        // Corners past the end of the sweep are left out, or the fill would reach too far.
        if (base < _fillAmount) {
            turns.push_back(base);
        }
    }
    // The corners were appended at the end; the fan needs its rim points in order around the
    // centre.
    std::sort(turns.begin(), turns.end());
    for (const float turn : turns) {
        vertices.push_back(vertexAt(boundaryAt(turn)));
    }
    // Builds a fan: vertex 0 is the centre, and each pair of neighbouring rim points closes one
    // triangle with it.
    for (std::size_t k = 1; k + 1 < vertices.size(); ++k) {
        indices.push_back(0);
        indices.push_back(static_cast<int>(k));
        indices.push_back(static_cast<int>(k + 1));
    }
    context.renderer.DrawTriangles(_sprite.IsEmpty() ? nullptr : _sprite.texture.get(), vertices, indices);
}

}  // namespace Whitmoor::Platform::Engine
