/*
 * Builds the buttons, rank lookups and rounded corners that the result views share. The functions
 * keep no state of their own; views call AddButton while they are constructed and Round later,
 * from Awake.
 */
#include "Scripts/Match/Result/ResultStyle.h"

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Scripts/Common/Rank/RankManager.h"
#include "Scripts/Match/UI/MatchUIStyle.h"

namespace Whitmoor::Scripts::Match::Result::ResultStyle {

namespace Engine = Platform::Engine;

Engine::Button& AddButton(Engine::Node& parent, const std::string& name, glm::vec2 position, glm::vec2 size,
                          float fontSize, const Engine::Color& fill, const Engine::Color& labelColor) {
    // A single space holds the place until the views set the real label text in their Awake.
    auto& button = parent.AddChild<Engine::Button>(name, " ");
    UI::Style::PlaceCentered(button, position, size);
    button.Background().SetColor(fill);
    if (auto* label = button.Label()) {
        UI::Style::Centered(*label, fontSize, true);
        label->SetColor(labelColor);
        label->Stretch({12, 4, 12, 4});
    }
    return button;
}

Scripts::Common::Rank::RankEntity Rank(Engine::Node& node, const std::string& rankId,
                                       Scripts::Common::Constants::SideType ladder) {
    if (rankId.empty()) {
        // Only the ladder is filled in; the other fields stay empty.
        return {{}, {}, {}, ladder};
    }
    // A node without a context has no picture library, so the lookup gets null in its place.
    auto* context = node.Context();
    return Scripts::Common::Rank::RankManager::GetRankEntity(rankId, ladder,
                                                             context != nullptr ? context->sprites : nullptr);
}

void Round(Engine::Image& image, float radius) {
    image.SetSprite(UI::Style::Rounded(image, radius));
    // Sliced drawing keeps the corners at their own size when the image is stretched.
    image.SetType(Engine::ImageType::Sliced);
}

}  // namespace Whitmoor::Scripts::Match::Result::ResultStyle
