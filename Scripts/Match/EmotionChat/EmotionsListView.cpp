/*
 * Builds a grid of picture buttons and turns a press on one of them into an event carrying its
 * index. SetEmotions rebuilds the whole set each time, and SizeFor computes the space from the
 * same constants the constructor gives the grid, so the two stay in step.
 */
#include "Scripts/Match/EmotionChat/EmotionsListView.h"

#include <algorithm>
#include <utility>

#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/GridLayout.h"
#include "Platform/Engine/UI/Image.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Match/UI/MatchUIStyle.h"

namespace Whitmoor::Scripts::Match::EmotionChat {

namespace Engine = Platform::Engine;
using Scripts::Common::Shell::WhitmoorColors;

EmotionsListView::EmotionsListView(std::string name) : Node(std::move(name)) {
    _grid = &AddChild<Engine::GridLayout>("Grid");
    _grid->Stretch();
    _grid->SetColumns(Columns);
    _grid->SetCellSize({CellSize, CellSize});
    _grid->SetSpacing({Spacing, Spacing});
    _grid->SetPadding({Padding, Padding, Padding, Padding});
    _grid->SetBlocksPointer(false);
}

glm::vec2 EmotionsListView::SizeFor(std::size_t count) {
    // Rounds up to whole rows: 4 stamps give (4 + 2) / 3 = 2 rows, so 352 wide and 242 high. The
    // width is that of full columns even for fewer stamps; zero stamps leave 32 of height, the
    // padding alone.
    const auto rows = static_cast<float>((count + Columns - 1) / Columns);
    const auto columns = static_cast<float>(Columns);
    return {columns * CellSize + (columns - 1.0f) * Spacing + 2.0f * Padding,
            rows * CellSize + std::max(0.0f, rows - 1.0f) * Spacing + 2.0f * Padding};
}

void EmotionsListView::SetEmotions(const std::vector<Engine::Sprite>& sprites) {
    for (auto* button : _emotionButtons) {
        button->DestroyImmediate();
    }
    _emotionButtons.clear();
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        auto& button = _grid->AddChild<Engine::Button>("Emotion" + std::to_string(i));
        button.Background().SetColor(WhitmoorColors::MidnightBlue7());
        button.Background().SetSprite(Match::UI::Style::Rounded(*this, 18.0f));
        button.Background().SetType(Engine::ImageType::Sliced);
        auto& picture = button.AddChild<Engine::Image>("Picture");
        picture.Stretch({6, 6, 6, 6});
        picture.SetSprite(sprites[i]);
        picture.SetPreserveAspect(true);
        // Lets the press reach the button underneath.
        picture.SetBlocksPointer(false);
        const int number = static_cast<int>(i);
        // The button owns its subscription, so replacing the buttons drops the old handlers with
        // them.
        button.Own(button.Clicked.Subscribe([this, number] { EmotionClicked.Invoke(number); }));
        _emotionButtons.push_back(&button);
    }
}

}  // namespace Whitmoor::Scripts::Match::EmotionChat
