/*
 * Builds the meshes of tiles and tokens by feeding boxes, prisms, slabs, roofs and window quads to
 * a MeshBuilder. A tile starts with its block, then gets four quarters of houses and trees, and
 * last the street lamps and their shared light. Colours, chimneys and lit windows are drawn from
 * one random generator seeded by the variant, so a variant looks the same each time it is built.
 * Adding, removing or reordering a draw therefore changes what is drawn after it. A token uses no
 * random numbers and depends on its colour alone.
 */
#include "Platform/Engine/Board/BoardMeshes.h"

#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "Platform/Engine/Board/MeshBuilder.h"

namespace Whitmoor::Platform::Engine::Board {

namespace {

// With `tinted` false the face keeps its colour whatever tint the board object has.
Material Plain(glm::vec3 albedo, bool tinted = true) {
    Material m;
    m.albedo = albedo;
    m.tinted = tinted;
    return m;
}

// Left untinted, so that lit windows and lamp heads keep their warm colour on a tinted tile.
Material Glowing(glm::vec3 albedo, glm::vec3 emission) {
    Material m;
    m.albedo = albedo;
    m.emission = emission;
    m.tinted = false;
    return m;
}

// Victorian brick, sandstone, grey stone and cream plaster; slate, teal, terracotta and charcoal
// roofs: muted, so that the lit windows carry the night.
constexpr std::array<glm::vec3, 4> Walls{glm::vec3(0.56f, 0.32f, 0.24f), glm::vec3(0.74f, 0.64f, 0.50f),
                                         glm::vec3(0.50f, 0.53f, 0.58f), glm::vec3(0.80f, 0.74f, 0.62f)};
constexpr std::array<glm::vec3, 4> Roofs{glm::vec3(0.22f, 0.27f, 0.38f), glm::vec3(0.17f, 0.33f, 0.37f),
                                         glm::vec3(0.50f, 0.25f, 0.18f), glm::vec3(0.24f, 0.23f, 0.27f)};
constexpr glm::vec3 WindowLight{1.0f, 0.72f, 0.34f};
constexpr glm::vec3 Iron{0.12f, 0.13f, 0.17f};

// Serves for a single tile: Tile creates one, calls Make once and drops it. The builder and the
// random generator are shared by all the steps.
class TileMaker {
public:
    // Only the remainder counts: variants 2 and 8 both get the seed 2 * 7919 + 17 = 15855 and so
    // the same tile.
    TileMaker(int variant, const BoardTextures& textures)
        : _random(static_cast<unsigned>(variant % BoardMeshes::TileVariants) * 7919u + 17u),
          _variant(variant % BoardMeshes::TileVariants) {
        // The remainder keeps the sign in C++: -1 % 6 is -1, which becomes 5 here. Make needs a
        // non-negative value to choose its patterns.
        if (_variant < 0) {
            _variant += BoardMeshes::TileVariants;
        }
        // Block tests these indices and uses a flat colour in place of a negative one.
        _top = _builder.AddTexture(textures.tileTop);
        _crime = _builder.AddTexture(textures.tileCrime);
    }

    Mesh Make() {
        Block();
        // Each quarter of the block gets its own cluster; the front two stay low so that the
        // square in the middle, where a token stands, is seen from the day camera.
        int pattern = _variant;
        for (const auto& [sx, sz] :
             std::array<std::pair<float, float>, 4>{{{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}}) {
            Quarter(sx, sz, pattern % 4, sz < 0 ? 0.78f : 1.0f);
            // The step is 1, 2 or 3. Variant 2 goes 2, 5, 8, 11, which modulo 4 gives the patterns
            // 2, 1, 0, 3; variant 1 steps by 2 and alternates 1, 3, 1, 3.
            pattern += 1 + _variant % 3;
        }
        for (const auto& [sx, sz] :
             std::array<std::pair<float, float>, 4>{{{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}}) {
            StreetLamp(sx * 0.25f, sz * 0.25f);
        }
        // One warm pool of light over the square stands for the four lamps.
        _builder.Lamp(MeshLamp{{0.0f, 0.55f, 0.0f}, {1.0f, 0.68f, 0.36f}, 1.1f, 1.55f});
        return _builder.Build();
    }

private:
    void Block() {
        const float h = BoardMeshes::TileHalfSize;
        MeshBuilder::BoxFaces faces;
        faces.top = Plain(_top >= 0 ? glm::vec3(1.0f) : glm::vec3(0.55f, 0.53f, 0.5f));
        faces.top.texture = _top;
        faces.bottom = Plain(_crime >= 0 ? glm::vec3(1.0f) : glm::vec3(0.45f, 0.1f, 0.1f));
        faces.bottom.texture = _crime;
        faces.sides = Plain({0.47f, 0.44f, 0.42f});
        faces.topDivisions = {6, 6};
        faces.sideDivisions = {6, 1};
        _builder.BeginPart().Box({-h, -BoardMeshes::TileThickness, -h}, {h, 0.0f, h}, faces);
    }

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(_random); }
    // Both ends are included, hence count - 1: Pick(4) gives 0 to 3, which fits Walls and Roofs.
    // The count must be at least 1.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(_random); }

    // A rectangle of the quarter (sx, sz), from the inner distances u0..u1 across and v0..v1 deep.
    static std::pair<glm::vec2, glm::vec2> Area(float sx, float sz, float u0, float u1, float v0, float v1) {
        // For sx = -1 the distances 0.32 and 0.86 become -0.32 and -0.86, so they are sorted
        // below. House and Windows rely on lo being the smaller corner.
        const float xa = sx * u0;
        const float xb = sx * u1;
        const float za = sz * v0;
        const float zb = sz * v1;
        return {{std::min(xa, xb), std::min(za, zb)}, {std::max(xa, xb), std::max(za, zb)}};
    }

    // Distances run outwards from the tile's centre and the signs mirror them, so one layout
    // serves all four quarters. House walls stay between 0.28 and 0.86, which leaves the streets
    // open and a rim inside the half size of 0.92. The height scale applies to houses, not to
    // trees.
    void Quarter(float sx, float sz, int pattern, float heightScale) {
        switch (pattern) {
            case 0: {
                const auto [lo, hi] = Area(sx, sz, 0.32f, 0.86f, 0.34f, 0.86f);
                House(lo, hi, 0.30f * heightScale, 0, true);
                break;
            }
            case 1: {
                const auto [lo, hi] = Area(sx, sz, 0.30f, 0.58f, 0.56f, 0.86f);
                House(lo, hi, 0.36f * heightScale, 0, true);
                const auto [lo2, hi2] = Area(sx, sz, 0.62f, 0.86f, 0.36f, 0.86f);
                House(lo2, hi2, 0.28f * heightScale, 1, false);
                Tree({sx * 0.42f, sz * 0.38f}, 0.28f);
                break;
            }
            case 2: {
                const auto [lo, hi] = Area(sx, sz, 0.46f, 0.82f, 0.46f, 0.82f);
                House(lo, hi, 0.44f * heightScale, 1, true);
                const auto [lo2, hi2] = Area(sx, sz, 0.28f, 0.42f, 0.60f, 0.86f);
                House(lo2, hi2, 0.18f * heightScale, 0, false);
                Tree({sx * 0.34f, sz * 0.40f}, 0.22f);
                break;
            }
            default: {
                const auto [lo, hi] = Area(sx, sz, 0.50f, 0.86f, 0.48f, 0.86f);
                House(lo, hi, 0.27f * heightScale, 0, false);
                Tree({sx * 0.36f, sz * 0.36f}, 0.3f);
                Tree({sx * 0.36f, sz * 0.72f}, 0.24f);
                Tree({sx * 0.72f, sz * 0.34f}, 0.26f);
                break;
            }
        }
    }

    // roof 0: gable, 1: hip.
    void House(glm::vec2 lo, glm::vec2 hi, float height, int roof, bool ridgeAlongX) {
        // Each draw has its own statement; as arguments of one call, their order would be
        // unspecified.
        const Material wall = Plain(Walls[static_cast<std::size_t>(Pick(4))]);
        const Material roofing = Plain(Roofs[static_cast<std::size_t>(Pick(4))]);
        _builder.BeginPart().Box({lo.x, 0.0f, lo.y}, {hi.x, height, hi.y}, wall);
        Windows(lo, hi, height);
        _builder.BeginPart();
        // Follows the shorter side, so that long houses don't get towering roofs: 0.54 by 0.52
        // gives 0.1 + 0.35 * 0.52 = 0.282.
        const float pitch = 0.1f + 0.35f * std::min(hi.x - lo.x, hi.y - lo.y);
        if (roof == 0) {
            _builder.GableRoof(lo, hi, height, pitch, ridgeAlongX, 0.03f, roofing, wall);
        } else {
            _builder.HipRoof(lo, hi, height, pitch * 1.2f, 0.03f, roofing);
        }
        // A chimney on most houses.
        if (Pick(3) != 0) {
            // Two of Pick's three values lead here. Staying in the middle half of each side keeps
            // the chimney off the eaves.
            const float cx = glm::mix(lo.x, hi.x, Uniform(0.25f, 0.75f));
            const float cz = glm::mix(lo.y, hi.y, Uniform(0.25f, 0.75f));
            // Starts at the top of the walls, so that no gap shows under it wherever it meets the
            // sloping roof.
            _builder.BeginPart().Box({cx - 0.025f, height, cz - 0.025f},
                                     {cx + 0.025f, height + pitch + 0.05f, cz + 0.025f},
                                     Plain({0.36f, 0.25f, 0.22f}));
        }
    }

    void Windows(glm::vec2 lo, glm::vec2 hi, float height) {
        // A house 0.36 high has two rows of windows in the back quarters, but in the front ones it
        // shrinks to 0.36 * 0.78 = 0.28 and has one.
        const int floors = height > 0.33f ? 2 : 1;
        const float size = 0.045f;
        // Lifts the windows just off the wall; in the same plane the two would flicker.
        const float offset = 0.004f;
        auto row = [&](glm::vec3 from, glm::vec3 to, glm::vec3 normal) {
            const float length = glm::length(to - from);
            // A wall 0.54 long gets 4 windows, centred at 0.125, 0.375, 0.625 and 0.875 of its
            // length. One shorter than 0.12 still gets one.
            const int count = std::max(1, static_cast<int>(length / 0.12f));
            const glm::vec3 along = glm::normalize(to - from);
            for (int f = 0; f < floors; ++f) {
                // With two floors and a height of 0.36 the rows are centred at 0.099 and 0.279.
                const float y = height * (static_cast<float>(f) + 0.55f) / static_cast<float>(floors);
                for (int i = 0; i < count; ++i) {
                    const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
                    const glm::vec3 c = glm::mix(from, to, t) + normal * offset + glm::vec3(0.0f, y, 0.0f);
                    // A lit window draws a second number for its brightness, so changing this
                    // share also shifts the later draws.
                    const bool lit = Uniform(0.0f, 1.0f) < 0.62f;
                    const Material m = lit ? Glowing({0.42f, 0.34f, 0.2f}, WindowLight * Uniform(0.75f, 1.0f))
                                           : Plain({0.1f, 0.12f, 0.17f}, false);
                    const glm::vec3 half = along * (size * 0.5f);
                    // Half the window's height: 0.045 wide makes it 0.0675 tall.
                    const glm::vec3 up(0.0f, size * 0.75f, 0.0f);
                    _builder.Quad({c - half + up, c + half + up, c + half - up, c - half - up}, normal, m);
                }
            }
        };
        // Seen from outside, each wall runs from right to left, which makes the corners given to
        // Quad go counter-clockwise on all four sides. Swapping the two ends of a wall would turn
        // its windows' winding round.
        row({lo.x, 0.0f, lo.y}, {hi.x, 0.0f, lo.y}, {0, 0, -1});
        row({hi.x, 0.0f, hi.y}, {lo.x, 0.0f, hi.y}, {0, 0, 1});
        row({lo.x, 0.0f, hi.y}, {lo.x, 0.0f, lo.y}, {-1, 0, 0});
        row({hi.x, 0.0f, lo.y}, {hi.x, 0.0f, hi.y}, {1, 0, 0});
    }

    void Tree(glm::vec2 at, float height) {
        _builder.BeginPart().Prism(at, 0.018f, 0.014f, 0.0f, height * 0.3f, 5, Plain({0.3f, 0.22f, 0.16f}),
                                   Plain({0.3f, 0.22f, 0.16f}));
        const glm::vec3 leaves = glm::vec3(0.16f, 0.3f, 0.22f) * Uniform(0.85f, 1.15f);
        // The cone starts at 0.25 of the height, below the trunk's end at 0.3, so the two overlap
        // without a gap.
        _builder.BeginPart().Prism(at, 0.09f, 0.0f, height * 0.25f, height, 7, Plain(leaves), Plain(leaves));
    }

    void StreetLamp(float x, float z) {
        const float top = 0.31f;
        _builder.BeginPart()
            .Prism({x, z}, 0.016f, 0.012f, 0.0f, top, 6, Plain(Iron, false), Plain(Iron, false))
            .Prism({x, z}, 0.03f, 0.042f, top, top + 0.06f, 6,
                   Glowing({0.9f, 0.8f, 0.6f}, {1.0f, 0.8f, 0.45f}), Plain(Iron, false));
        _builder.BeginPart().HipRoof({x - 0.04f, z - 0.04f}, {x + 0.04f, z + 0.04f}, top + 0.06f, 0.035f,
                                     0.005f, Plain(Iron, false));
        // Sits inside the lamp's head, which spans 0.31 to 0.37. It is separate from the single
        // MeshLamp that Make adds for the light.
        _builder.Glow(MeshGlow{{x, top + 0.035f, z}, 0.34f, {1.0f, 0.74f, 0.38f}, 0.7f});
    }

    std::minstd_rand _random;
    int _variant;
    MeshBuilder _builder;
    int _top = -1;
    int _crime = -1;
};

// The first point is not repeated at the end, as in the outlines Token lists by hand.
std::vector<glm::vec2> Circle(glm::vec2 center, float radius, int points) {
    std::vector<glm::vec2> outline;
    for (int i = 0; i < points; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(points);
        outline.emplace_back(center.x + std::cos(a) * radius, center.y + std::sin(a) * radius);
    }
    return outline;
}

}  // namespace

Mesh BoardMeshes::Tile(int variant, const BoardTextures& textures) {
    return TileMaker(variant, textures).Make();
}

Mesh BoardMeshes::Token(glm::vec3 color) {
    // A black seat would show no shape at all; keep a little of the light.
    const glm::vec3 body = glm::max(color, glm::vec3(0.07f, 0.07f, 0.08f));
    const Material figure = Plain(body);
    const Material edge = Plain(body * 0.82f);
    // Untinted, unlike the figure and the hat, so the base stays brass when the token is tinted.
    const Material brass = Plain({0.78f, 0.6f, 0.36f}, false);
    const Material hat = Plain({0.13f, 0.13f, 0.16f});
    constexpr float depth = 0.12f;
    MeshBuilder builder;
    // The parts are stacked so that each touches or overlaps the one below: base to 0.05, legs to
    // 0.31, body 0.30 to 0.56, head 0.535 to 0.785, brim from 0.745, crown from 0.762. Moving one
    // means moving its neighbours.
    builder.BeginPart().Prism({0.0f, 0.0f}, 0.27f, 0.25f, 0.0f, 0.05f, 14, brass, brass);
    builder.BeginPart().Slab({{-0.15f, 0.31f}, {-0.02f, 0.31f}, {-0.06f, 0.05f}, {-0.25f, 0.05f}}, -depth,
                             depth, figure, edge);
    builder.BeginPart().Slab({{0.02f, 0.31f}, {0.15f, 0.31f}, {0.25f, 0.05f}, {0.06f, 0.05f}}, -depth, depth,
                             figure, edge);
    builder.BeginPart().Slab({{-0.30f, 0.44f},
                              {-0.20f, 0.56f},
                              {0.20f, 0.56f},
                              {0.30f, 0.44f},
                              {0.27f, 0.37f},
                              {0.14f, 0.30f},
                              {-0.14f, 0.30f},
                              {-0.27f, 0.37f}},
                             -depth, depth, figure, edge);
    builder.BeginPart().Slab(Circle({0.0f, 0.66f}, 0.125f, 14), -depth * 0.9f, depth * 0.9f, figure, edge);
    builder.BeginPart().Prism({0.0f, 0.0f}, 0.155f, 0.155f, 0.745f, 0.762f, 14, hat, hat);
    // The crown ends at TokenHeight, which keeps that constant true for its users; a new height
    // needs no change here as long as it stays above 0.762.
    builder.BeginPart().Prism({0.0f, 0.0f}, 0.085f, 0.075f, 0.762f, TokenHeight, 12, hat, hat);
    return builder.Build();
}

}  // namespace Whitmoor::Platform::Engine::Board
