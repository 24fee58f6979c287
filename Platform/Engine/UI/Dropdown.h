#pragma once
// A choice among options (a text and an optional picture each): shows the chosen one, and when
// pressed opens a list over everything else in its canvas; choosing an item sets the value and
// closes the list, as does a press outside it or Escape. Enter opens it from the keyboard with
// the chosen item focused, so Tab and Enter choose. Main thread only.

#include <string>
#include <vector>

#include "Platform/Engine/Core/Event.h"
#include "Platform/Engine/Render/Sprite.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Selectable.h"
#include "Platform/Engine/UI/Text.h"

namespace Whitmoor::Platform::Engine {

struct DropdownOption {
    std::string text;
    Sprite image;
};

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    // Items shown at once before the list scrolls.
    static constexpr int MaxVisibleItems = 6;

    explicit Dropdown(std::string name = {});

    const std::vector<DropdownOption>& Options() const { return _options; }
    void ClearOptions();
    void AddOptions(const std::vector<DropdownOption>& options);
    void AddOptions(const std::vector<std::string>& texts);

    int Value() const { return _value; }
    // Clamped to the options; raises ValueChanged when it changes.
    void SetValue(int value);
    void SetValueWithoutNotify(int value);
    // The text of the chosen option, as shown (empty without options).
    std::string ShownText() const;
    void RefreshShownValue();

    bool IsExpanded() const;
    void Show();
    void Hide();

    Image& Background() { return *_background; }
    Text& Caption() { return *_caption; }
    Image& CaptionImage() { return *_captionImage; }
    Image& Arrow() { return *_arrow; }
    // Colours of the open list.
    void SetListColors(Color panel, Color item, Color text);

    Event<int> ValueChanged;
    auto OnValueChangedAsObservable() { return ValueChanged.AsObservable(); }

    void OnPointerClick(const PointerEventData& event) override;
    void Submit() override;

protected:
    void OnDestroy() override;

private:
    void Set(int value, bool notify);

    std::vector<DropdownOption> _options;
    int _value = 0;
    Image* _background;
    Text* _caption;
    Image* _captionImage;
    Image* _arrow;
    std::weak_ptr<Node> _list;
    Color _panelColor = Color::FromBytes(26, 70, 105);
    Color _itemColor = Color::FromBytes(11, 33, 50);
    Color _textColor = Color::White();
};

}  // namespace Whitmoor::Platform::Engine
