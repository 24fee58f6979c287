#include "Scripts/Gallery/BoardGallery.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/Assets/SpriteLibrary.h"
#include "Platform/Engine/Board/BoardScene.h"
#include "Platform/Engine/Board/BoardTile.h"
#include "Platform/Engine/Board/BoardToken.h"
#include "Platform/Engine/Board/BoardTweens.h"
#include "Platform/Engine/Board/BoardView.h"
#include "Platform/Engine/Scene/Scene.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"

namespace Whitmoor::Scripts::Gallery {

using namespace Platform::Engine;

namespace {

constexpr std::array<glm::vec3, 6> SeatColors{
    glm::vec3(0x49, 0x27, 0x19) / 255.0f, glm::vec3(0xC3, 0x96, 0x51) / 255.0f,
    glm::vec3(0x00, 0x63, 0x23) / 255.0f, glm::vec3(0x00, 0x33, 0x65) / 255.0f,
    glm::vec3(0x99, 0x99, 0x99) / 255.0f, glm::vec3(0.0f)};
const Color Night = Color::FromBytes(0x0B, 0x21, 0x32);
const Color Lamp = Color::FromBytes(0xFF, 0xE6, 0xB2);
const Color Light = Color::FromBytes(0xBD, 0xDB, 0xF2);
const Color Accent = Color::FromBytes(0x47, 0x73, 0x97);

constexpr float DayIntensity = 1.5f;
constexpr float NightIntensity = 0.15f;

glm::vec3 WorldOf(int x, int z) {
    return {2.0f * static_cast<float>(x) - 4.0f, 0.0f, 2.0f * static_cast<float>(z) - 3.0f};
}

void PlaceTopLeft(Node& node, glm::vec2 topLeft, glm::vec2 size) {
    node.SetAnchor({0.0f, 1.0f});
    node.SetPivot({0.0f, 1.0f});
    node.SetPosition({topLeft.x, -topLeft.y});
    node.SetSize(size);
}

}  // namespace

const std::vector<BoardGallery::Map>& BoardGallery::Maps() {
    static const std::vector<Map> maps{
        {"4A", {{0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 1}}},
        {"5A", {{0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}}},
        {"6A",
         {{0, 2}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 0}, {3, 1}, {3, 2}, {4, 1}}},
        {"6B",
         {{0, 1}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 0}, {3, 1}, {3, 2}, {4, 2}}},
        {"6C",
         {{0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {3, 2}, {4, 0}, {4, 1}}},
        {"6D",
         {{0, 2}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {3, 2}, {4, 0}, {4, 1}, {5, 0}}},
        {"6E",
         {{0, 1}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {3, 2}, {4, 0}, {4, 1}, {5, 1}}},
        {"6F",
         {{0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {3, 1}, {3, 2}, {4, 0}, {4, 1}, {4, 2}, {5, 1}}},
    };
    return maps;
}

glm::vec3 BoardGallery::DayCamera(const Map& map, bool tablet) {
    int maxX = 0;
    int maxZ = 0;
    for (const auto& [x, z] : map.tiles) {
        maxX = std::max(maxX, x);
        maxZ = std::max(maxZ, z);
    }
    if (maxX == 4 && maxZ == 3) {
        return tablet ? glm::vec3(-0.4f, 7.3f, -6.2f) : glm::vec3(-0.4f, 6.0f, -5.2f);
    }
    if (maxX == 5 && maxZ == 2) {
        return tablet ? glm::vec3(0.4f, 8.6f, -7.5f) : glm::vec3(0.22f, 6.45f, -6.7f);
    }
    return tablet ? glm::vec3(-1.5f, 6.0f, -6.3f) : glm::vec3(-1.8f, 4.85f, -5.3f);
}

void BoardGallery::Register(SceneManager& scenes) {
    scenes.Register(std::string(SceneName), Build);
}

void BoardGallery::Build(Scene& scene) {
    auto& canvas = scene.AddRoot<Canvas>("BoardGalleryCanvas");
    canvas.AddChild<BoardGallery>();
}

BoardGallery::BoardGallery(std::string name) : Node(std::move(name)) {
    Stretch();
}

void BoardGallery::Awake() {
    auto& view = AddChild<Board::BoardView>("Board");
    view.Stretch();
    _view = &view;
    auto& scene = view.Scene();
    scene.SetDayNightIntensities(DayIntensity, NightIntensity);
    scene.Light().angles = {45.0f, -30.0f, 0.0f};
    scene.Camera().SetEulerAngles({50.0f, 0.0f, 0.0f});
    scene.Fog().SetPosition({0.0f, -2.75f, 3.0f});
    scene.Fog().SetRotation({0.0f, 180.0f, 0.0f});
    BuildUi();
    ShowPage(0);
}

void BoardGallery::BuildUi() {
    auto& bar = AddChild<Image>("TitleBar");
    bar.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    bar.SetPivot({0.5f, 1.0f});
    bar.SetSize({0.0f, 96.0f});
    bar.SetColor(Night.WithAlpha(0.55f));
    bar.SetBlocksPointer(false);
    auto& caption = bar.AddChild<Text>("Caption");
    PlaceTopLeft(caption, {40, 8}, {1100, 80});
    caption.SetFontSize(46.0f);
    caption.SetBold(true);
    caption.SetColor(Lamp);
    caption.SetWrap(false);
    _caption = &caption;

    SpriteLibrary* sprites = Context() != nullptr ? Context()->sprites : nullptr;
    auto button = [&](const std::string& name, const std::string& label, float x, auto action) {
        auto& b = bar.AddChild<Button>(name, label);
        PlaceTopLeft(b, {x, 14}, {200, 68});
        if (sprites != nullptr) {
            b.Background().SetSprite(sprites->RoundedRect(18.0f));
        }
        b.Background().SetColor(Accent);
        b.Label()->SetFontSize(30.0f);
        b.Label()->SetColor(Color::White());
        b.Clicked.Subscribe(action);
    };
    button("PrevButton", "Prev  前", 1200, [this] { ShowPage((_page + PageCount() - 1) % PageCount()); });
    button("NextButton", "Next  次", 1420, [this] { ShowPage((_page + 1) % PageCount()); });
    button("BackButton", "Widgets", 1660, [this] {
        if (auto* context = Context();
            context != nullptr && context->scenes != nullptr && context->scenes->IsRegistered("Gallery")) {
            context->scenes->LoadScene("Gallery");
        }
    });
}

void BoardGallery::ShowPage(int page) {
    page = ((page % PageCount()) + PageCount()) % PageCount();
    const Map& map = Maps()[static_cast<std::size_t>(page / 2)];
    const bool night = page % 2 == 1;
    _page = page;
    _sincePage = 0.0;
    Populate(map, night);
    if (_caption != nullptr) {
        _caption->SetText(
            fmt::format("Board  盤面   ·   Map {}   ·   {}", map.name, night ? "Night  夜" : "Midday  昼"));
    }
}

void BoardGallery::Populate(const Map& map, bool night) {
    auto& scene = _view->Scene();
    scene.Clear();
    _redLight.reset();
    scene.Camera().SetPosition(DayCamera(map));
    scene.Light().intensity = night ? NightIntensity : DayIntensity;

    std::vector<std::shared_ptr<Board::BoardTile>> tiles;
    for (const auto& [x, z] : map.tiles) {
        // Neighbouring tiles get different houses; the same square always the same ones.
        const int variant = x * 5 + z * 3;
        tiles.push_back(scene.AddTile(WorldOf(x, z), variant, fmt::format("Tile{}{}", x, z)));
    }
    const std::size_t players = map.tiles.size() / 2;
    for (std::size_t seat = 0; seat < players; ++seat) {
        // Spread the tokens over the board, leaving the picked tiles free.
        const std::size_t at = (seat * 2 + 1) % tiles.size();
        auto token = scene.AddToken(SeatColors[seat], tiles[at]->Position(), fmt::format("Token{}", seat));
        token->SetRotation({0.0f, (static_cast<float>(seat) - 2.5f) * 9.0f, 0.0f});
        if (night && seat == 0) {
            Board::PointLight light;
            light.position = {0.0f, 1.0f, -0.2f};
            light.color = {1.0f, 0.12f, 0.08f};
            light.intensity = 1.6f;
            light.range = 2.6f;
            light.follow = token;
            _redLight = scene.AddPointLight(light);
        }
    }
    tiles[0]->SetSelected(true);
    tiles[tiles.size() - 2]->SetHighlighted(true);
}

void BoardGallery::Update(double deltaSeconds) {
    if (!_autoTurn) {
        return;
    }
    _sincePage += deltaSeconds;
    if (_sincePage >= SecondsPerPage) {
        ShowPage(_page + 1);
    }
}

}  // namespace Whitmoor::Scripts::Gallery
