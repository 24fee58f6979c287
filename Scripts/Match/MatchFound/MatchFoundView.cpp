/*
 * Lays out the match-found screen and builds the two animations that fill it. The constructor
 * creates the child nodes once, and Awake adds the title text and disc sprites. SetPlayers then
 * assigns players to the fixed slots, and ShowIdentity reveals the local player's card and
 * description. Both return a sequence for the caller to append, so the slots are filled when that
 * sequence plays and not when it is built.
 */
#include "Scripts/Match/MatchFound/MatchFoundView.h"

#include <utility>

#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Tweens.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Common/UI/PlayerIconView.h"
#include "Scripts/Match/UI/FittedText.h"
#include "Scripts/Match/UI/IdentityCardView.h"
#include "Scripts/Match/UI/MatchUIStyle.h"
#include "Scripts/Match/UI/ViewSequence.h"

namespace Whitmoor::Scripts::Match::MatchFound {

namespace Engine = Platform::Engine;
namespace Tweens = Platform::Engine::Tweens;
namespace Style = UI::Style;
using Common::Shell::WhitmoorColors;
using Platform::Tween::Ease;

namespace {
constexpr float SlotWidth = 250.0f;
constexpr float SlotRowY = 290.0f;
constexpr float IconSize = 124.0f;
}  // namespace

// Creates the full set of slots up front; SetPlayers later hides the spare ones, so no nodes are
// made per match.
MatchFoundView::MatchFoundView(std::string name) : Node(std::move(name)) {
    Stretch();
    auto& background = AddChild<Engine::Image>("Background");
    background.Stretch();
    background.SetColor(WhitmoorColors::MidnightBlue0());

    _title = &AddChild<UI::FittedText>("Title", 64.0f, 32.0f);
    Style::PlaceCentered(*_title, {0.0f, 450.0f}, {1600.0f, 100.0f});
    Style::Centered(*_title, 64.0f, true);
    _title->SetWrap(false);
    _title->SetColor(WhitmoorColors::TwilightOrange5());

    for (int i = 0; i < SlotCount; ++i) {
        Slot slot;
        auto& root = AddChild<Engine::Node>("Slot" + std::to_string(i + 1));
        Style::PlaceCentered(root, {SlotWidth * (static_cast<float>(i) - (SlotCount - 1) / 2.0f), SlotRowY},
                             {SlotWidth, 220.0f});
        auto& ring = root.AddChild<Engine::Image>("Ring");
        // Same centre as the icon but 12 units larger, which leaves a rim of 6 units around it.
        // Hidden until SetPlayers finds the local player's slot.
        Style::PlaceCentered(ring, {0.0f, 40.0f}, {IconSize + 12.0f, IconSize + 12.0f});
        ring.SetColor(WhitmoorColors::TwilightOrange5());
        ring.SetActive(false);
        slot.icon = &root.AddChild<Common::UI::PlayerIconView>("PlayerIcon");
        Style::PlaceCentered(*slot.icon, {0.0f, 40.0f}, {IconSize, IconSize});
        auto& name_ = root.AddChild<UI::FittedText>("Name", 34.0f, 16.0f);
        Style::PlaceCentered(name_, {0.0f, -68.0f}, {SlotWidth - 16.0f, 52.0f});
        Style::Centered(name_, 34.0f, true);
        name_.SetWrap(false);
        slot.name = &name_;
        slot.root = &root;
        // A slot holds plain pointers to nodes in this view's tree, so those children must stay in
        // place as long as the view uses them.
        _slots.push_back(slot);
    }

    _card = &AddChild<UI::IdentityCardView>("IdentityCard");
    _card->SetAnchor({0.5f, 0.5f});
    _card->SetPosition({0.0f, -118.0f});

    _description = &AddChild<UI::FittedText>("Description", 40.0f, 20.0f);
    Style::PlaceCentered(*_description, {0.0f, -452.0f}, {1640.0f, 76.0f});
    Style::Centered(*_description, 40.0f, false);
    _description->SetWrap(false);
    // Starts fully transparent; ShowIdentity fades it in.
    _description->SetColor(WhitmoorColors::MidnightBlue9().WithAlpha(0.0f));
}

void MatchFoundView::Awake() {
    _title->SetText(Style::Term("Whitmoor/MatchFoundTitle"));
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        auto& slot = _slots[i];
        slot.icon->Background().SetSprite(Style::Disc(*this, IconSize / 2.0f));
        // The ring is found by the name given in the constructor. If the two names differ, the
        // ring is skipped silently.
        if (auto* ring = slot.root->FindAs<Engine::Image>("Ring")) {
            // Radius 68, half of the ring's side of 136, as 62 is half of the icon's 124.
            ring->SetSprite(Style::Disc(*this, IconSize / 2.0f + 6.0f));
        }
    }
}

// Matching is exact and case-sensitive. Any other identity, an empty one included, gets the
// detective text.
const char* MatchFoundView::DescriptionTerm(const std::string& identity) {
    if (identity == "Jack") {
        return "Whitmoor/MatchFoundDescriptionJack";
    }
    if (identity == "Maniacs") {
        return "Whitmoor/MatchFoundDescriptionManiac";
    }
    return "Whitmoor/MatchFoundDescriptionDetective";
}

std::shared_ptr<Platform::Tween::Sequence> MatchFoundView::SetPlayers(const Players& players,
                                                                      const std::string& myId) {
    // The local player first, then everyone else in the order of the map.
    std::vector<Entities::MatchPlayerEntity> seated;
    // When myId is not in the map, the list is simply the map's order.
    if (const auto mine = players.find(myId); mine != players.end()) {
        seated.push_back(mine->second);
    }
    for (const auto& [id, player] : players) {
        // The local player is already in front and must not take a second slot.
        if (id != myId) {
            seated.push_back(player);
        }
    }

    auto sequence = UI::ViewSequence::CreateReturned(*this);
    // The list and id are captured by value because the callback runs later, when the message they
    // came from may be gone.
    sequence->AppendCallback([this, seated, myId] {
        for (std::size_t i = 0; i < _slots.size(); ++i) {
            auto& slot = _slots[i];
            const bool used = i < seated.size();
            slot.root->SetActive(used);
            // The seats in use stay centred, as the row closes up over hidden ones.
            const float centre = (static_cast<float>(seated.size()) - 1.0f) / 2.0f;
            // Three players give a centre of 1 and x positions -250, 0 and 250; four give 1.5 and
            // -375, -125, 125 and 375.
            slot.root->SetPosition({SlotWidth * (static_cast<float>(i) - centre), SlotRowY});
            if (!used) {
                // Clears the id left by an earlier call, so a hidden slot names no player.
                slot.playerId.clear();
                continue;
            }
            const auto& player = seated[i];
            const bool mine = player.PlayerId == myId;
            slot.playerId = player.PlayerId;
            slot.icon->SetColor(player.Order);
            // The remainder wraps the order into picture numbers 1 to SlotCount: order 0 uses
            // meeple1, and so does order SlotCount.
            slot.icon->Icon().SetSprite(Style::Picture(
                *this, "Sprites/Common/Loading", "meeple" + std::to_string(player.Order % SlotCount + 1)));
            slot.name->SetText(player.PlayerName);
            slot.name->SetColor(mine ? WhitmoorColors::TwilightOrange5() : WhitmoorColors::MidnightBlue9());
            if (auto* ring = slot.root->FindAs<Engine::Image>("Ring")) {
                ring->SetActive(mine);
            }
            // Shrunk to nothing before the tweens below grow both back to full size.
            slot.icon->SetScale(0.0f);
            slot.name->SetScale(0.0f);
        }
    });
    // Bounded by both counts: spare slots get no tween, and players beyond the last slot are not
    // shown.
    for (std::size_t i = 0; i < _slots.size() && i < seated.size(); ++i) {
        // Inserting at time 0 makes all icons and names grow together; appending would run them
        // one after another.
        sequence->Insert(0.0f,
                         Tweens::Scale(*_slots[i].icon, 1.0f, SlotAppearDuration)->SetEase(Ease::OutBack));
        sequence->Insert(0.0f,
                         Tweens::Scale(*_slots[i].name, 1.0f, SlotAppearDuration)->SetEase(Ease::OutBack));
    }
    return sequence;
}

std::shared_ptr<Platform::Tween::Sequence> MatchFoundView::ShowIdentity(
    const Entities::MatchPlayerEntity& player) {
    // Alpha and text are set at the call itself, while the card and the fade wait for the
    // sequence.
    _description->SetAlpha(0.0f);
    _description->SetText(Style::Term(DescriptionTerm(player.Identity)));
    auto sequence = UI::ViewSequence::CreateReturned(*this);
    sequence->Append(_card->ShowIdentity(player));
    // Appended after the card's own sequence, so the description appears once the card has
    // finished.
    sequence->Append(Tweens::FadeColor(*_description, 1.0f, DescriptionFadeDuration));
    return sequence;
}

}  // namespace Whitmoor::Scripts::Match::MatchFound
