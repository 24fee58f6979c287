// The rules' records first: their headers look names up in a way that a scene header included
// before them would capture.
#include "Scripts/Match/Common/LocalMatchGenerator.h"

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
#include "Platform/Engine/UI/EventSystem.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Toggle.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Match/Common/Constants.h"

namespace Whitmoor::Scripts::Gallery {

using namespace Platform::Engine;

namespace {

const Color Night = Color::FromBytes(0x0B, 0x21, 0x32);
const Color Lamp = Color::FromBytes(0xFF, 0xE6, 0xB2);
const Color Light = Color::FromBytes(0xBD, 0xDB, 0xF2);
const Color Accent = Color::FromBytes(0x47, 0x73, 0x97);

// Awake hands both values to the scene and Populate sets the light from them again, so the two
// places have to share these constants.
constexpr float DayIntensity = 1.5f;
constexpr float NightIntensity = 0.15f;

// Takes topLeft as units right and down from the parent's top left corner. Positions grow upwards,
// so y changes sign: {40, 8} becomes {40, -8}.
void PlaceTopLeft(Node& node, glm::vec2 topLeft, glm::vec2 size) {
    node.SetAnchor({0.0f, 1.0f});
    node.SetPivot({0.0f, 1.0f});
    node.SetPosition({topLeft.x, -topLeft.y});
    node.SetSize(size);
}

}  // namespace

const std::vector<BoardGallery::Map>& BoardGallery::Maps() {
    using MapType = Title::Common::Rules::MapType;
    // Built on the first call and kept until the program ends, so references to its maps stay
    // valid.
    static const std::vector<Map> maps = [] {
        std::vector<Map> all;
        // This order fixes the page numbers: Map6A at index 2 has pages 4 and 5. Another type in
        // the list adds two pages, as PageCount is worked out from the size.
        for (const MapType type : {MapType::Map4A, MapType::Map5A, MapType::Map6A, MapType::Map6B,
                                   MapType::Map6C, MapType::Map6D, MapType::Map6E, MapType::Map6F}) {
            Map map{type, Common::Extensions::GetDescription(type), {}};
            for (const auto& tile : Match::Common::LocalMatchGenerator::MakeTiles(type)) {
                map.tiles.emplace_back(tile.Position.X, tile.Position.Z);
            }
            all.push_back(std::move(map));
        }
        return all;
    }();
    return maps;
}

// Makes the tiles anew from the map's type, because the camera function takes the generator's
// records and not the plain pairs kept in Map.
glm::vec3 BoardGallery::DayCamera(const Map& map, bool tablet) {
    return Match::Common::Constants::GetMiddayCameraPosition(
        Match::Common::LocalMatchGenerator::MakeTiles(map.type), tablet);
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
    // The order matters: Populate uses _view without a check, and the first page's caption can be
    // written only after BuildUi has set _caption.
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
    PlaceTopLeft(caption, {40, 8}, {900, 80});
    caption.SetFontSize(46.0f);
    caption.SetBold(true);
    caption.SetColor(Lamp);
    caption.SetWrap(false);
    _caption = &caption;

    // Without a context or a sprite library the widgets are still built, only without the rounded
    // sprites.
    SpriteLibrary* sprites = Context() != nullptr ? Context()->sprites : nullptr;
    // Called only within BuildUi, so it may capture locals by reference. The action it subscribes
    // runs later and must not; the three passed below capture only this.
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
    auto& autoTurn = bar.AddChild<Toggle>("AutoToggle", "Auto  自動");
    PlaceTopLeft(autoTurn, {960, 22}, {220, 52});
    autoTurn.Background().SetSize({44, 44});
    if (sprites != nullptr) {
        autoTurn.Background().SetSprite(sprites->RoundedRect(10.0f));
        autoTurn.Checkmark().SetSprite(sprites->RoundedRect(6.0f));
    }
    autoTurn.Background().SetColor(Night);
    autoTurn.Checkmark().Stretch({9, 9, 9, 9});
    autoTurn.Checkmark().SetColor(Lamp);
    autoTurn.Label()->SetFontSize(30.0f);
    autoTurn.Label()->SetColor(Light);
    autoTurn.Label()->Stretch({56, 0, 0, 0});
    autoTurn.SetIsOnWithoutNotify(_autoTurn);
    autoTurn.ValueChanged.Subscribe([this](bool on) { SetAutoTurn(on); });
    _autoToggle = &autoTurn;
    // Adding PageCount() - 1 steps back without going below zero: with 16 pages, page 0 leads to
    // 15.
    button("PrevButton", "Prev  前", 1200, [this] { ShowPage((_page + PageCount() - 1) % PageCount()); });
    button("NextButton", "Next  次", 1420, [this] { ShowPage((_page + 1) % PageCount()); });
    // The arrow keys turn the pages too, when no widget wants them.
    if (auto* context = Context(); context != nullptr && context->events != nullptr) {
        // The event source belongs to the context and not to this node, and the handler captures
        // this, so the subscription is handed to Own to be held with the node.
        Own(context->events->UnhandledKey.Subscribe([this](const InputEvent& key) {
            if (key.key == SDLK_LEFT) {
                // May pass -1, and the other key may pass PageCount(); ShowPage wraps both.
                ShowPage(_page - 1);
            } else if (key.key == SDLK_RIGHT) {
                ShowPage(_page + 1);
            }
        }));
    }
    button("BackButton", "Widgets", 1660, [this] {
        // The board scene can be registered by itself, so the button does nothing when there is no
        // "Gallery" scene to go to.
        if (auto* context = Context();
            context != nullptr && context->scenes != nullptr && context->scenes->IsRegistered("Gallery")) {
            context->scenes->LoadScene("Gallery");
        }
    });
}

void BoardGallery::SetAutoTurn(bool on) {
    _autoTurn = on;
    // The wait starts afresh, so the first automatic turn comes a full SecondsPerPage after the
    // switch.
    _sincePage = 0.0;
    if (_autoToggle != nullptr) {
        // Also reached from the toggle's own ValueChanged, so the state is set without notifying,
        // which would call this method again.
        _autoToggle->SetIsOnWithoutNotify(on);
    }
}

void BoardGallery::ShowPage(int page) {
    // The remainder of a negative number is negative in C++, hence the second step: with 16 pages,
    // -1 gives -1, then 15, and 16 gives 0.
    page = ((page % PageCount()) + PageCount()) % PageCount();
    // Page 5 is map 5 / 2 = 2, and being odd it is shown by night.
    const Map& map = Maps()[static_cast<std::size_t>(page / 2)];
    const bool night = page % 2 == 1;
    _page = page;
    // A turn by hand restarts the wait too, so an automatic turn never follows right behind it.
    _sincePage = 0.0;
    Populate(map, night);
    if (_caption != nullptr) {
        _caption->SetText(
            fmt::format("Board  盤面   ·   Map {}   ·   {}", map.name, night ? "Night  夜" : "Midday  昼"));
    }
}

void BoardGallery::Populate(const Map& map, bool night) {
    auto& scene = _view->Scene();
    // Every page reuses the same scene, so the old tiles and tokens go before new ones are added,
    // and the last page's red light is let go with them.
    scene.Clear();
    _redLight.reset();
    scene.Camera().SetPosition(DayCamera(map));
    scene.Light().intensity = night ? NightIntensity : DayIntensity;

    std::vector<std::shared_ptr<Board::BoardTile>> tiles;
    for (const auto& [x, z] : map.tiles) {
        // Neighbouring tiles get different houses; the same square always the same ones.
        const int variant = x * 5 + z * 3;
        const Match::Entities::PositionEntity position{x, z};
        tiles.push_back(scene.AddTile(position.GetWorldPosition(), variant, fmt::format("Tile{}{}", x, z)));
    }
    // One token for every two tiles. Seats 0, 1 and 2 stand on tiles 1, 3 and 5, so with an even
    // number of tiles the indices 0 and size - 2 marked below stay free.
    const std::size_t players = map.tiles.size() / 2;
    for (std::size_t seat = 0; seat < players; ++seat) {
        // Spread the tokens over the board, leaving the picked tiles free.
        const std::size_t at = (seat * 2 + 1) % tiles.size();
        const Color& color = Common::Shell::WhitmoorColors::GetPlayerColor(static_cast<int>(seat));
        auto token =
            scene.AddToken({color.r, color.g, color.b}, tiles[at]->Position(), fmt::format("Token{}", seat));
        // Turns each token 9 degrees further than the one before: seat 0 by -22.5, seat 5 by 22.5.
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
    // The two marks need a map of at least two tiles, since size() - 2 is unsigned.
    tiles[0]->SetSelected(true);
    tiles[tiles.size() - 2]->SetHighlighted(true);
}

void BoardGallery::Update(double deltaSeconds) {
    if (!_autoTurn) {
        return;
    }
    // Only time spent with auto turn on counts. ShowPage sets the sum back to zero, so a long
    // frame turns one page and its surplus is dropped.
    _sincePage += deltaSeconds;
    if (_sincePage >= SecondsPerPage) {
        ShowPage(_page + 1);
    }
}

}  // namespace Whitmoor::Scripts::Gallery
