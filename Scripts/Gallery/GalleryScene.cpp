/*
 * Builds one canvas with a panel for each group of UI widgets, several of them kept moving by
 * looping tweens. A GalleryBuilder lives only for the Build call: it creates the nodes, connects
 * their events and starts the loops. Handlers that run later therefore capture nodes, values or
 * engine services, but not the builder. Places and sizes are fixed numbers, mostly counted from
 * the parent's top left corner, so changing one panel can mean moving its neighbours.
 */
#include "Scripts/Gallery/GalleryScene.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/Assets/SpriteLibrary.h"
#include "Platform/Engine/Render/SurfacePtr.h"
#include "Platform/Engine/Scene/Scene.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/Dropdown.h"
#include "Platform/Engine/UI/GridLayout.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/InputField.h"
#include "Platform/Engine/UI/RecyclingList.h"
#include "Platform/Engine/UI/ScrollArea.h"
#include "Platform/Engine/UI/Slider.h"
#include "Platform/Engine/UI/StackLayout.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Toggle.h"
#include "Platform/Engine/UI/ToggleGroup.h"
#include "Platform/Engine/UI/Tweens.h"
#include "Platform/Tween/Sequence.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Gallery/BoardGallery.h"

namespace Whitmoor::Scripts::Gallery {

using namespace Platform::Engine;
namespace Tween = Platform::Tween;

namespace {

// The game's night palette.
const Color Night = Color::FromBytes(0x0B, 0x21, 0x32);
const Color Panel = Color::FromBytes(0x1A, 0x46, 0x69);
const Color Accent = Color::FromBytes(0x47, 0x73, 0x97);
const Color Light = Color::FromBytes(0xBD, 0xDB, 0xF2);
const Color Lamp = Color::FromBytes(0xFF, 0xE6, 0xB2);
const Color Amber = Color::FromBytes(0xCC, 0x9E, 0x77);
const Color Glow = Color::FromBytes(0xFF, 0xB1, 0x00);
const Color Gray = Color::FromBytes(0xD4, 0xD7, 0xD9);

// The default for Label, used for most widget captions as well, so one change here resizes them
// together.
constexpr float BodySize = 34.0f;

class GalleryBuilder {
public:
    // The scene must already have a context with a sprite library, as both are dereferenced here.
    // Loop needs the context's tweens in the same way; only the scene manager may be null.
    explicit GalleryBuilder(Scene& scene) : _scene(scene), _sprites(*scene.Context()->sprites) {}

    void Build() {
        auto& canvas = _scene.AddRoot<Canvas>("GalleryCanvas");
        // Added before the title and the panels so that they are drawn over it.
        auto& background = canvas.AddChild<Image>("Background");
        background.Stretch();
        background.SetColor(Night);
        background.SetBlocksPointer(false);
        Title(canvas);
        // Three columns start at x 40, 660 and 1280. Each is 600 wide, which leaves gaps of 20 and
        // ends at 1880. Downwards the gaps are 20 to 30 units: this panel ends at 420 and the next
        // starts at 440.
        Buttons(MakePanel(canvas, "Buttons", "Buttons  ボタン", {40, 130}, {600, 290}));
        Toggles(MakePanel(canvas, "Toggles", "Toggles  トグル", {40, 440}, {600, 310}));
        Sliders(MakePanel(canvas, "Sliders", "Sliders  スライダー", {40, 770}, {600, 260}));
        Texts(MakePanel(canvas, "Texts", "Text  テキスト", {660, 130}, {600, 330}));
        Inputs(MakePanel(canvas, "Inputs", "Dropdown and input  入力", {660, 480}, {600, 280}));
        Images(MakePanel(canvas, "Images", "Images  画像", {660, 780}, {600, 240}));
        Pages(MakePanel(canvas, "Pages", "Pages  ページ", {1280, 130}, {600, 350}));
        List(MakePanel(canvas, "List", "Recycling list  リスト", {1280, 500}, {600, 330}));
        Grid(MakePanel(canvas, "Grid", "Grid  グリッド", {1280, 850}, {600, 180}));
        // The emoji check shows and hides the emoji of the text panel.
        auto* emoji = canvas.Find("Emoji");
        // Looked up by name once both panels exist. Renaming either node breaks the link without
        // an error, because a failed search just skips the wiring.
        auto* check = canvas.FindAs<Toggle>("EmojiToggle");
        if (emoji != nullptr && check != nullptr) {
            // The toggle was switched on before anyone subscribed, so its state is copied once by
            // hand; later changes come through the event.
            emoji->SetActive(check->IsOn());
            check->ValueChanged.Subscribe([emoji](bool on) { emoji->SetActive(on); });
        }
    }

private:
    // Anchor and pivot both go to the top left corner, so only y needs its sign changed: {40, 130}
    // is stored as {40, -130}.
    static void PlaceTopLeft(Node& node, glm::vec2 topLeft, glm::vec2 size) {
        node.SetAnchor({0.0f, 1.0f});
        node.SetPivot({0.0f, 1.0f});
        node.SetPosition({topLeft.x, -topLeft.y});
        node.SetSize(size);
    }

    // The parent keeps the new text as its child. Callers use the returned reference to style it
    // further or to update it from event handlers.
    Text& Label(Node& parent, const std::string& name, const std::string& text, glm::vec2 topLeft,
                glm::vec2 size, float fontSize = BodySize, Color color = Light) {
        auto& label = parent.AddChild<Text>(name, text);
        PlaceTopLeft(label, topLeft, size);
        label.SetFontSize(fontSize);
        label.SetColor(color);
        return label;
    }

    void Title(Node& canvas) {
        auto& bar = canvas.AddChild<Image>("TitleBar");
        // Anchored to both top corners, so the bar takes its width from the canvas; the size adds
        // 0 to that and sets the height to 110.
        bar.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        bar.SetPivot({0.5f, 1.0f});
        bar.SetSize({0.0f, 110.0f});
        bar.SetColor(Panel.WithAlpha(0.6f));
        bar.SetBlocksPointer(false);
        auto& lamp = bar.AddChild<Image>("Lamp");
        lamp.SetSprite(_sprites.Load("Sprites/Gallery", "lamp"));
        PlaceTopLeft(lamp, {36, 6}, {98, 98});
        lamp.SetPreserveAspect(true);
        Label(bar, "Title", "Whitmoor  UI gallery", {150, 12}, {900, 86}, 56.0f, Lamp).SetBold(true);
        // Right-aligned in a box that ends at 860 + 700 = 1560, which leaves 40 units before the
        // board button at 1600.
        auto& note = Label(bar, "Subtitle", "Settings  設定  ·  Start  開始  ·  Vote  投票", {860, 20},
                           {700, 70}, 36.0f, Light);
        note.SetAlignment(HorizontalAlign::Right, VerticalAlign::Middle);
        // The board pages live in a scene of their own.
        auto& board =
            MakeButton(bar, "BoardButton", "Board  盤面", {1600, 16}, {280, 78}, Glow.WithAlpha(0.85f));
        board.Label()->SetColor(Night);
        // Copied into a local so the click handler holds the manager's pointer itself; the builder
        // is gone by the time of a click.
        SceneManager* scenes = _scene.Context()->scenes;
        board.Clicked.Subscribe([scenes] {
            if (scenes != nullptr) {
                scenes->LoadScene(std::string(BoardGallery::SceneName));
            }
        });
    }

    Node& MakePanel(Node& canvas, const std::string& name, const std::string& title, glm::vec2 topLeft,
                    glm::vec2 size) {
        auto& panel = canvas.AddChild<Image>(name);
        PlaceTopLeft(panel, topLeft, size);
        panel.SetSprite(_sprites.RoundedRect(24.0f));
        panel.SetColor(Panel);
        panel.SetBlocksPointer(false);
        // The heading takes the units from 14 to 70, so the sections place their content at 76 or
        // lower.
        Label(panel, "Heading", title, {28, 14}, {size.x - 56, 56}, 38.0f, Lamp).SetBold(true);
        return panel;
    }

    Button& MakeButton(Node& parent, const std::string& name, const std::string& label, glm::vec2 topLeft,
                       glm::vec2 size, Color color) {
        auto& button = parent.AddChild<Button>(name, label);
        PlaceTopLeft(button, topLeft, size);
        button.Background().SetSprite(_sprites.RoundedRect(20.0f));
        button.Background().SetColor(color);
        button.Label()->SetFontSize(BodySize);
        // White suits the darker fills; callers that pass the bright Glow colour set a dark label
        // afterwards.
        button.Label()->SetColor(Color::White());
        return button;
    }

    // Fills a new sequence, sets it to repeat without end, and gives it to the owner before
    // playing it. The build function runs at once, so it may capture locals by reference.
    // Callbacks it appends to the sequence run later and may refer only to things that live as
    // long as the owner.
    void Loop(Node& owner, const std::function<void(Tween::Sequence&)>& build) {
        auto sequence = Tween::Sequence::Create(*_scene.Context()->tweens);
        build(*sequence);
        sequence->SetLoops(Tween::Sequence::Forever);
        owner.Own(sequence)->Play();
    }

    void Buttons(Node& panel) {
        auto& play = MakeButton(panel, "PlayButton", "Play  遊ぶ", {28, 90}, {260, 90}, Accent);
        // A gentle pulse, as a call to action breathes.
        play.SetPivot({0.5f, 0.5f});
        // With the pivot in the middle the button scales about its centre, so its position is the
        // centre too: 28 plus half of 260, and 90 plus half of 90 downwards.
        play.SetPosition({28 + 130, -(90 + 45)});
        Loop(play, [&](Tween::Sequence& s) {
            s.Append(Tweens::Scale(play, 1.06f, 0.6f)->SetEase(Tween::Ease::InOutSine));
            // Ends at the scale the next round starts from, so the repeat shows no jump.
            s.Append(Tweens::Scale(play, 1.0f, 0.6f)->SetEase(Tween::Ease::InOutSine));
        });
        auto& disabled = MakeButton(panel, "DisabledButton", "Disabled  無効", {312, 90}, {260, 90}, Accent);
        disabled.SetInteractable(false);
        auto& counter =
            MakeButton(panel, "CountButton", "Tap me  押して", {28, 200}, {284, 80}, Glow.WithAlpha(0.85f));
        counter.Label()->SetColor(Night);
        auto& count = Label(panel, "ClickCount", "Clicks  0", {332, 200}, {240, 80});
        // The counter is shared, so copies of the handler count together, and a lambda that is not
        // mutable can still raise it. The text belongs to the panel, which holds the button as
        // well.
        counter.Clicked.Subscribe([&count, clicks = std::make_shared<int>(0)] {
            ++*clicks;
            count.SetText(fmt::format("Clicks  {}", *clicks));
        });
    }

    void Toggles(Node& panel) {
        auto& group = panel.AddChild<ToggleGroup>("SideGroup");
        const std::array<std::string, 3> sides{"Detective  探偵", "Jack  ジャック", "Maniac  狂人"};
        for (std::size_t i = 0; i < sides.size(); ++i) {
            auto& toggle = panel.AddChild<Toggle>("Side" + std::to_string(i), sides[i]);
            // The rows start at 80, 132 and 184, each 48 high with 4 units between them.
            PlaceTopLeft(toggle, {28, 80 + static_cast<float>(i) * 52}, {400, 48});
            StyleToggle(toggle, true);
            // Joined before its state is set, so the group already knows the toggle when the first
            // side is switched on.
            toggle.SetGroup(&group);
            toggle.SetIsOn(i == 0);
        }
        auto& check = panel.AddChild<Toggle>("EmojiToggle", "Show emoji  絵文字を表示");
        // Below the three sides with a gap, and inside the panel's 310 units.
        PlaceTopLeft(check, {28, 80 + 3 * 52 + 14}, {544, 48});
        StyleToggle(check, false);
        check.SetIsOn(true);
    }

    // Circles mark the sides, of which one is chosen through the group; rounded squares mark a
    // check that stands alone.
    void StyleToggle(Toggle& toggle, bool round) {
        toggle.Background().SetSize({44, 44});
        toggle.Background().SetSprite(round ? _sprites.Circle(22) : _sprites.RoundedRect(10));
        toggle.Background().SetColor(Night);
        toggle.Checkmark().SetSprite(round ? _sprites.Circle(12) : _sprites.RoundedRect(6));
        // An inset of 9 on each side of the 44-unit box leaves 26 units for the mark.
        toggle.Checkmark().Stretch({9, 9, 9, 9});
        toggle.Checkmark().SetColor(Glow);
        toggle.Label()->SetFontSize(BodySize);
        toggle.Label()->SetColor(Light);
        // The left inset clears the 44-unit box and leaves a gap of 16 before the text.
        toggle.Label()->Stretch({60, 0, 0, 0});
    }

    void StyleSlider(Slider& slider, Color fill) {
        slider.Background().SetSprite(_sprites.RoundedRect(10));
        slider.Background().SetColor(Night);
        slider.Fill().SetSprite(_sprites.RoundedRect(10));
        slider.Fill().SetColor(fill);
        slider.Handle().SetSprite(_sprites.Circle(24));
        // A starting colour only: the effects switch gives its handle another one whenever its
        // value changes.
        slider.Handle().SetColor(Lamp);
    }

    void Sliders(Node& panel) {
        Label(panel, "MusicLabel", "Music  音楽", {28, 84}, {230, 50}).SetWrap(false);
        auto& music = panel.AddChild<Slider>("MusicSlider");
        PlaceTopLeft(music, {272, 84}, {188, 50});
        StyleSlider(music, Accent);
        // Wide enough for "100%" on one line.
        auto& value = Label(panel, "MusicValue", "50%", {472, 84}, {100, 50});
        value.SetWrap(false);
        value.SetAlignment(HorizontalAlign::Right, VerticalAlign::Middle);
        // The cast drops the fraction, so 0.999 still shows 99% and only a full slider shows 100%.
        music.ValueChanged.Subscribe(
            [&value](float v) { value.SetText(fmt::format("{}%", static_cast<int>(v * 100))); });
        // Set after subscribing, so the handler is in place for this first change.
        music.SetValue(0.5f);

        Label(panel, "SwitchLabel", "Effects  効果音", {28, 140}, {230, 50}).SetWrap(false);
        auto& toggle = panel.AddChild<Slider>("EffectsSwitch");
        PlaceTopLeft(toggle, {272, 140}, {110, 50});
        // Whole steps leave the slider with the values 0 and 1, which the handler reads as off and
        // on.
        toggle.SetWholeNumbers(true);
        StyleSlider(toggle, Accent);
        auto& state = Label(panel, "SwitchValue", "ON", {400, 140}, {120, 50});
        toggle.ValueChanged.Subscribe([&toggle, &state](float v) {
            // As an on/off switch: the handle lights up and the fill shows only when on.
            const bool on = static_cast<int>(v) == 1;
            toggle.Handle().SetColor(on ? Accent : Gray);
            toggle.Fill().SetActive(on);
            state.SetText(on ? "ON" : "OFF");
        });
        // Comes after StyleSlider and Subscribe, because the handler has to replace the handle
        // colour that StyleSlider set.
        toggle.SetValue(1.0f);

        // A gauge that fills in steps, as rank points run up.
        Label(panel, "GaugeLabel", "Gauge  ゲージ", {28, 196}, {230, 50}).SetWrap(false);
        auto& track = panel.AddChild<Image>("GaugeTrack");
        PlaceTopLeft(track, {272, 208}, {300, 26});
        track.SetSprite(_sprites.RoundedRect(12));
        track.SetColor(Night);
        auto& bar = track.AddChild<Image>("GaugeFill");
        bar.Stretch();
        bar.SetColor(Glow);
        // A filled image shows only the part given by its fill amount, so the loop animates that
        // one number and leaves the size alone.
        bar.SetType(ImageType::Filled);
        bar.SetFillMethod(FillMethod::Horizontal);
        bar.SetFillAmount(0.0f);
        Loop(bar, [&](Tween::Sequence& s) {
            // One round lasts 3.1 seconds: 2 to fill, 0.5 at the full mark and 0.6 back to empty,
            // where the next round begins.
            s.Append(Tweens::Fill(bar, 1.0f, 2.0f)->SetEase(Tween::Ease::InOutCubic));
            s.AppendInterval(0.5f);
            s.Append(Tweens::Fill(bar, 0.0f, 0.6f));
        });
    }

    void Texts(Node& panel) {
        // Shows both ways to colour part of a line, by a colour's name and by a hex value.
        Label(panel, "RichText", "Player 3 <color=red>AI</color>  ·  <color=#FFB100>Jack</color> ジャック",
              {28, 80}, {544, 50});
        auto& typed = Label(panel, "TypedText", "霧の夜、街に足音が響く。Footsteps in the fog…", {28, 136},
                            {544, 100}, BodySize, Lamp);
        typed.SetAlignment(HorizontalAlign::Left, VerticalAlign::Top);
        // Hidden from the start, so the whole sentence is not seen before the reveal begins.
        typed.SetRevealCount(0);
        Loop(typed, [&](Tween::Sequence& s) {
            s.Append(Tweens::Reveal(typed, 2.5f));
            s.AppendInterval(1.5f);
        });
        auto& points = Label(panel, "Points", "0 RP", {28, 250}, {260, 56}, 44.0f, Glow);
        points.SetBold(true);
        Loop(points, [&](Tween::Sequence& s) {
            // The function turns each number on the way from 0 to 1280 into the shown text, so the
            // unit stays in place while the number runs.
            s.Append(
                Tweens::Count(points, 0, 1280, 2.0f, [](long long v) { return fmt::format("{} RP", v); }));
            s.AppendInterval(1.0f);
        });
        // Build finds this label by its name and lets the emoji toggle show or hide it.
        Label(panel, "Emoji", "🔍🕵🔪🌙🏠", {300, 250}, {272, 56}, 40.0f).SetWrap(false);
    }

    void Inputs(Node& panel) {
        auto& dropdown = panel.AddChild<Dropdown>("LanguageDropdown");
        PlaceTopLeft(dropdown, {28, 84}, {544, 76});
        dropdown.Background().SetSprite(_sprites.RoundedRect(18));
        dropdown.Background().SetColor(Night);
        dropdown.Caption().SetColor(Light);
        dropdown.Caption().SetFontSize(BodySize);
        dropdown.Arrow().SetSprite(_sprites.RoundedRect(4));
        dropdown.Arrow().SetColor(Amber);
        dropdown.Arrow().SetSize({20, 20});
        dropdown.SetListColors(Night, Accent, Light);
        // The flags are drawn as the options are made; if a surface can't be created, the option
        // gets an empty sprite and keeps its text.
        dropdown.AddOptions({DropdownOption{"English", Flag(false)}, DropdownOption{"日本語", Flag(true)}});

        auto& field = panel.AddChild<InputField>("NameInput");
        PlaceTopLeft(field, {28, 176}, {544, 76});
        field.Background().SetSprite(_sprites.RoundedRect(18));
        field.Background().SetColor(Night);
        field.TextComponent().SetColor(Color::White());
        field.TextComponent().SetFontSize(BodySize);
        field.Placeholder().SetText("Your name  名前 (16)");
        field.Placeholder().SetFontSize(BodySize);
        field.SetCaretColor(Lamp);
        // Must agree with the 16 named in the placeholder above.
        field.SetCharacterLimit(16);
    }

    // Small flags drawn in code: a red disc on white, and a red cross on white.
    Sprite Flag(bool japanese) {
        constexpr int width = 60;
        constexpr int height = 40;
        // This format holds a pixel in one 32-bit value ordered alpha, red, green, blue, so the
        // colours below can be written as plain numbers through a Uint32 pointer.
        SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!surface) {
            return {};
        }
        auto* pixels = static_cast<Uint32*>(surface->pixels);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                bool red;
                if (japanese) {
                    // Adding 0.5 measures from the pixel's centre: columns 29 and 30 lie at -0.5
                    // and 0.5 from the middle, so the disc comes out symmetric.
                    const float dx = static_cast<float>(x) + 0.5f - width / 2.0f;
                    const float dy = static_cast<float>(y) + 0.5f - height / 2.0f;
                    // Compares squares, which spares a square root; the radius is 12 pixels.
                    red = dx * dx + dy * dy <= 12.0f * 12.0f;
                } else {
                    // A distance below 4 takes columns 27 to 33 and rows 17 to 23, so both bars
                    // are 7 pixels thick.
                    red = std::abs(x - width / 2) < 4 || std::abs(y - height / 2) < 4;
                }
                // The pitch is a row's length in bytes and may include padding, so it is divided
                // by the 4 bytes of a pixel instead of using the width.
                pixels[y * (surface->pitch / 4) + x] = red ? 0xFFBC002Du : 0xFFFFFFFFu;
            }
        }
        return _sprites.FromSurface(surface.get(), japanese ? "#flag/ja" : "#flag/en");
    }

    void Images(Node& panel) {
        auto& dial = panel.AddChild<Image>("Dial");
        PlaceTopLeft(dial, {28, 84}, {130, 130});
        dial.SetSprite(_sprites.Circle(65));
        dial.SetColor(Night);
        auto& sweep = dial.AddChild<Image>("Sweep");
        // An inset of 10 in the 130-unit dial leaves 110, the diameter of the circle of radius 55
        // set next.
        sweep.Stretch({10, 10, 10, 10});
        sweep.SetSprite(_sprites.Circle(55));
        sweep.SetColor(Amber);
        sweep.SetType(ImageType::Filled);
        sweep.SetFillMethod(FillMethod::Radial);
        sweep.SetFillAmount(0.0f);
        Loop(sweep, [&](Tween::Sequence& s) {
            s.Append(Tweens::Fill(sweep, 1.0f, 3.0f)->SetEase(Tween::Ease::Linear));
            s.Append(Tweens::FadeColor(sweep, 0.0f, 0.4f));
            // After the fade the disc is full but transparent. Without this reset the next round
            // would sweep unseen.
            s.AppendCallback([&sweep] {
                sweep.SetFillAmount(0.0f);
                sweep.SetAlpha(1.0f);
            });
        });

        auto& lamp = panel.AddChild<Image>("SpinningLamp");
        lamp.SetSprite(_sprites.Load("Sprites/Gallery", "lamp"));
        lamp.SetAnchor({0.0f, 1.0f});
        lamp.SetPosition({250, -150});
        lamp.SetSize({120, 120});
        Loop(lamp, [&](Tween::Sequence& s) {
            s.Append(Tweens::Rotate(lamp, {0, 0, -360}, 3.0f)->SetEase(Tween::Ease::InOutCubic));
            // Runs beside the turn and shrinks the lamp during its first half. The tween inserted
            // at 1.5 seconds brings it back to full size, so both end with the turn at 3 seconds.
            s.Join(Tweens::Scale(lamp, 0.7f, 1.5f)->SetEase(Tween::Ease::InOutSine));
            s.Insert(1.5f, Tweens::Scale(lamp, 1.0f, 1.5f)->SetEase(Tween::Ease::InOutSine));
            // A full turn looks the same as none, so going back to 0 is not seen and each round
            // starts from the same angle.
            s.AppendCallback([&lamp] { lamp.SetRotation({0, 0, 0}); });
        });

        // Six figures taking turns to jump, as the loading screen's meeples do.
        for (int i = 0; i < 6; ++i) {
            auto& figure = panel.AddChild<Image>("Meeple" + std::to_string(i));
            figure.SetSprite(_sprites.RoundedRect(14));
            figure.SetColor(Common::Shell::WhitmoorColors::GetPlayerColor(i));
            figure.SetAnchor({0.0f, 1.0f});
            // The pivot is at the feet, so home is the spot the figure stands on and lands on
            // again.
            figure.SetPivot({0.5f, 0.0f});
            // Steps of 38 leave 8 units between figures 30 wide; the last one stands at 542 and
            // ends at 557, inside the panel's 600.
            const glm::vec2 home{352.0f + static_cast<float>(i) * 38.0f, -210.0f};
            figure.SetPosition(home);
            figure.SetSize({30, 44});
            Loop(figure, [&, home, i](Tween::Sequence& s) {
                // The waits before and after the jump always add up to the same time, so each
                // round lasts 2.25 seconds and the six separate loops keep their order. Figure 2
                // waits 0.5, jumps for 0.5 and waits 1.25.
                s.AppendInterval(0.25f * static_cast<float>(i));
                s.Append(Tweens::Jump(figure, home, 50.0f, 1, 0.5f)->SetEase(Tween::Ease::Linear));
                s.AppendInterval(0.25f * static_cast<float>(5 - i) + 0.5f);
            });
        }
    }

    void Pages(Node& panel) {
        auto& scroll = panel.AddChild<ScrollArea>("PageScroll");
        PlaceTopLeft(scroll, {28, 84}, {544, 200});
        scroll.SetVertical(false);
        scroll.SetPageSnap(true);
        auto& content = scroll.Content();
        // Three times the width of the scroll area, so each page fills the view when it snaps.
        content.SetSize({544.0f * 3, 200});
        const std::array<std::string, 3> titles{"1  Midday  昼", "2  Night  夜", "3  Vote  投票"};
        const std::array<Color, 3> colors{Accent, Night, Amber};
        for (int i = 0; i < 3; ++i) {
            auto& page = content.AddChild<Image>("Page" + std::to_string(i));
            // A margin of 8 on both sides of 528 makes up the page width of 544; page 1 therefore
            // starts at 552.
            PlaceTopLeft(page, {static_cast<float>(i) * 544.0f + 8, 0}, {528, 200});
            page.SetSprite(_sprites.RoundedRect(20));
            page.SetColor(colors[static_cast<std::size_t>(i)]);
            page.SetBlocksPointer(false);
            auto& text = Label(page, "Title", titles[static_cast<std::size_t>(i)], {0, 0}, {528, 200}, 48.0f,
                               i == 2 ? Night : Lamp);
            text.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
        }
        auto& dots = panel.AddChild<StackLayout>("PageDots");
        PlaceTopLeft(dots, {232, 300}, {136, 40});
        dots.SetSpacing(16);
        auto& group = dots.AddChild<ToggleGroup>("DotGroup");
        // The group is a child of the stack like the dots but has nothing to show, so it is
        // switched off to leave the row to the three toggles.
        group.SetActive(false);
        std::vector<Toggle*> toggles;
        for (int i = 0; i < 3; ++i) {
            auto& dot = dots.AddChild<Toggle>("Dot" + std::to_string(i));
            dot.SetSize({32, 32});
            dot.Background().SetSprite(_sprites.Circle(16));
            dot.Background().SetColor(Night);
            dot.Background().SetSize({32, 32});
            dot.Checkmark().SetSprite(_sprites.Circle(10));
            dot.Checkmark().SetColor(Lamp);
            dot.Checkmark().Stretch({7, 7, 7, 7});
            dot.SetGroup(&group);
            // Set before subscribing, so building the dots does not ask the scroll area to move.
            dot.SetIsOn(i == 0);
            // The handler also runs when a dot goes off, so it acts only for the one that goes on.
            // The index is captured by value, as the loop variable is gone by then.
            dot.ValueChanged.Subscribe([&scroll, i](bool on) {
                if (on) {
                    scroll.GoToPage(i);
                }
            });
            toggles.push_back(&dot);
        }
        // Keeps the dots in step when a drag or the timed loop has turned the page. Setting the
        // dot without notifying stops it from calling GoToPage in return. The page number is used
        // as an index, so there must be a dot for every page.
        scroll.PageSettled.Subscribe(
            [toggles](int page) { toggles[static_cast<std::size_t>(page)]->SetIsOnWithoutNotify(true); });
        // Turns a page by itself every few seconds, so the snapping can be watched.
        Loop(scroll, [&](Tween::Sequence& s) {
            s.AppendInterval(3.0f);
            s.AppendCallback([&scroll] {
                // A page held by the pointer is left alone; the next attempt comes a round later.
                if (!scroll.IsDragging()) {
                    // Wraps after the last page: from page 2 of 3 it goes to (2 + 1) % 3 = 0.
                    scroll.GoToPage((scroll.CurrentPage() + 1) % scroll.PageCount());
                }
            });
        });
    }

    void List(Node& panel) {
        auto& list = panel.AddChild<RecyclingList>("RecyclingList", 64.0f);
        PlaceTopLeft(list, {28, 84}, {544, 192});
        auto& made = Label(panel, "RowsMade", "", {28, 282}, {544, 40}, 28.0f, Light);
        made.SetAlignment(HorizontalAlign::Right, VerticalAlign::Middle);
        // A local name for the library, so the factory captures that and not the builder, which is
        // gone when later rows are made.
        SpriteLibrary& sprites = _sprites;
        // Sets only what all rows have in common, since one row serves many items in turn; what
        // depends on the item is left to the binder. Both are in place before SetCount gives the
        // list its items.
        list.SetRowFactory([&sprites] {
            auto row = std::make_shared<Image>("Row");
            row->SetSprite(sprites.RoundedRect(12));
            auto& text = row->AddChild<Text>("Label");
            text.Stretch({24, 0, 24, 0});
            text.SetFontSize(BodySize);
            text.SetColor(Light);
            text.SetWrap(false);
            return row;
        });
        // Must set everything that depends on the index, as a reused row still carries the colour
        // and text of its last item.
        list.SetRowBinder([&made, &list](Node& row, std::size_t index) {
            // Holds because the factory makes nothing but Image rows; it also gives each of them
            // the "Label" child that is used below without a check.
            auto& image = static_cast<Image&>(row);
            image.SetColor(index % 2 == 0 ? Night.WithAlpha(0.7f) : Accent.WithAlpha(0.35f));
            row.FindAs<Text>("Label")->SetText(fmt::format("Row {}  行 {}", index + 1, index + 1));
            // Read again at every bind, so the number follows along if scrolling makes the list
            // create another row.
            made.SetText(fmt::format("{} rows made for 10,000 items", list.CreatedRowCount()));
        });
        // Scrolled by the wheel or a drag only: the rows can be seen being reused as they pass.
        list.SetCount(10000);
    }

    void Grid(Node& panel) {
        auto& grid = panel.AddChild<GridLayout>("SeatGrid");
        PlaceTopLeft(grid, {28, 76}, {544, 92});
        // Six cells of 80 with five gaps of 12 take 540 of the grid's 544 units, so all six seats
        // fit in one row.
        grid.SetCellSize({80, 80});
        grid.SetSpacing({12, 12});
        grid.SetColumns(6);
        grid.SetCenterRows(true);
        for (int i = 0; i < 6; ++i) {
            auto& seat = grid.AddChild<Image>("Seat" + std::to_string(i));
            seat.SetSprite(_sprites.Circle(40));
            seat.SetColor(Common::Shell::WhitmoorColors::GetPlayerColor(i));
            auto& number = seat.AddChild<Text>("Number", std::to_string(i + 1));
            number.Stretch();
            number.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
            number.SetFontSize(38.0f);
            number.SetBold(true);
            number.SetColor(i == 1 || i == 4 ? Night : Color::White());
        }
        // Called after the loop so that all six seats exist when they are given their places.
        grid.LayoutNow();
    }

    Scene& _scene;
    SpriteLibrary& _sprites;
};

}  // namespace

void GalleryScene::Register(SceneManager& scenes) {
    scenes.Register(std::string(Name), Build);
    // Registered together because the board button in the title bar loads that scene by its name.
    BoardGallery::Register(scenes);
}

void GalleryScene::Build(Scene& scene) {
    GalleryBuilder(scene).Build();
}

}  // namespace Whitmoor::Scripts::Gallery
