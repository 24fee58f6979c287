/*
 * A closed dropdown shows the caption and picture of the option at _value; Show builds the open
 * list from scratch and Hide destroys it. The list hangs under the root node, not under the
 * dropdown, and is held by a weak pointer, so OnDestroy has to close it. Picking an item goes
 * through Set, which clamps, stores, refreshes and then notifies.
 */
#include "Platform/Engine/UI/Dropdown.h"

#include <algorithm>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/Assets/SpriteLibrary.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/EventSystem.h"
#include "Platform/Engine/UI/ScrollArea.h"

namespace Whitmoor::Platform::Engine {

namespace {

// The open list's layer: Escape closes it as a press outside would.
class DropdownList : public Node, public ICancelHandler {
public:
    // A weak reference, so an open list does not keep its dropdown alive.
    DropdownList(std::string name, Dropdown& owner) : Node(std::move(name)), _owner(owner.Weak()) {}

    bool IsOpen() const override { return !IsDestroyed(); }
    bool OnCancel() override {
        if (auto owner = _owner.lock(); owner && !owner->IsDestroyed()) {
            // Going through Hide also returns keyboard focus. The cast holds because the
            // constructor accepts only a Dropdown as owner.
            static_cast<Dropdown&>(*owner).Hide();
            return true;
        }
        // With the owner gone, the layer removes itself.
        Destroy();
        return true;
    }

private:
    std::weak_ptr<Node> _owner;
};

}  // namespace

Dropdown::Dropdown(std::string name) : Selectable(std::move(name)) {
    SetSize({420.0f, 88.0f});
    _background = &AddChild<Image>("Background");
    _background->Stretch();
    _background->SetBlocksPointer(false);
    _captionImage = &AddChild<Image>("CaptionImage");
    _captionImage->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
    _captionImage->SetPivot({0.0f, 0.5f});
    _captionImage->SetPosition({16.0f, 0.0f});
    _captionImage->SetSize({56.0f, 56.0f});
    _captionImage->SetPreserveAspect(true);
    _captionImage->SetBlocksPointer(false);
    _captionImage->SetActive(false);
    _caption = &AddChild<Text>("Label");
    _caption->Stretch({24.0f, 0.0f, 72.0f, 0.0f});
    _caption->SetWrap(false);
    _caption->SetFontSize(40.0f);
    _arrow = &AddChild<Image>("Arrow");
    _arrow->SetAnchors({1.0f, 0.5f}, {1.0f, 0.5f});
    _arrow->SetPivot({1.0f, 0.5f});
    _arrow->SetPosition({-24.0f, 0.0f});
    _arrow->SetSize({28.0f, 28.0f});
    _arrow->SetRotationZ(45.0f);
    _arrow->SetBlocksPointer(false);
    SetTargetGraphic(_background);
}

void Dropdown::ClearOptions() {
    _options.clear();
    // Back to 0 before the refresh, as an old index would not fit the next options. ValueChanged
    // is not raised.
    _value = 0;
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<DropdownOption>& options) {
    _options.insert(_options.end(), options.begin(), options.end());
    // The refresh matters when the list was empty: _value is already 0, and the first option now
    // becomes the shown one.
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& text : texts) {
        _options.push_back(DropdownOption{text, {}});
    }
    RefreshShownValue();
}

void Dropdown::SetValue(int value) {
    Set(value, true);
}

void Dropdown::SetValueWithoutNotify(int value) {
    Set(value, false);
}

// With three options, 9 becomes 2; with none, every value becomes 0. The new value is stored and
// shown before ValueChanged is raised, so handlers see the finished state, and setting the current
// value again raises nothing.
void Dropdown::Set(int value, bool notify) {
    const int last = std::max(0, static_cast<int>(_options.size()) - 1);
    value = std::clamp(value, 0, last);
    const bool changed = value != _value;
    _value = value;
    RefreshShownValue();
    if (changed && notify) {
        ValueChanged.Invoke(_value);
    }
}

std::string Dropdown::ShownText() const {
    return _options.empty() ? std::string() : _options[static_cast<std::size_t>(_value)].text;
}

void Dropdown::RefreshShownValue() {
    _caption->SetText(ShownText());
    // The empty check comes first because _value is 0 even when there is no option to index.
    const bool hasImage = !_options.empty() && !_options[static_cast<std::size_t>(_value)].image.IsEmpty();
    _captionImage->SetActive(hasImage);
    if (hasImage) {
        _captionImage->SetSprite(_options[static_cast<std::size_t>(_value)].image);
    }
    // The caption moves right to leave room for the picture.
    _caption->Stretch({hasImage ? 88.0f : 24.0f, 0.0f, 72.0f, 0.0f});
}

void Dropdown::SetListColors(Color panel, Color item, Color text) {
    _panelColor = panel;
    _itemColor = item;
    _textColor = text;
}

// The node may be destroyed while something else still holds it, so a successful lock alone does
// not mean the list is open.
bool Dropdown::IsExpanded() const {
    auto list = _list.lock();
    return list && !list->IsDestroyed();
}

void Dropdown::OnPointerClick(const PointerEventData&) {
    if (Interactable() && IsActiveInHierarchy()) {
        IsExpanded() ? Hide() : Show();
    }
}

void Dropdown::Submit() {
    if (!Interactable() || !IsActiveInHierarchy()) {
        return;
    }
    if (IsExpanded()) {
        Hide();
        return;
    }
    // Unlike a pointer click, this also moves focus to the current item. Show can decline to open,
    // for instance without options, so the list is tested again below.
    Show();
    EngineContext* context = Context();
    auto list = _list.lock();
    if (context != nullptr && context->events != nullptr && list) {
        // The name must match the one Show gives its items.
        if (Node* item = list->Find("Item " + std::to_string(_value))) {
            context->events->SetFocus(item, true);
        }
    }
}

void Dropdown::Show() {
    if (IsExpanded() || _options.empty() || OwnerScene() == nullptr) {
        return;
    }
    EngineContext* context = Context();
    Node& root = Root();
    auto& layer = root.AddChild<DropdownList>("DropdownList", *this);
    layer.Stretch();
    _list = layer.Weak();

    // A press anywhere outside the list closes it.
    auto& blocker = layer.AddChild<Button>("Blocker");
    blocker.Stretch();
    blocker.Background().SetColor(Color::Clear());
    blocker.SetKeyboardFocusable(false);
    blocker.Clicked.Subscribe([this] { Hide(); });

    // The code treats corner 0 as bottom left, 1 as bottom right and 3 as top left, with y growing
    // upwards. Lengths of the edges give the size after any scaling by parents.
    const Quad quad = WorldQuad();
    const float width = glm::length(quad[1] - quad[0]);
    const float itemHeight = glm::length(quad[3] - quad[0]);
    const int shown = std::min(static_cast<int>(_options.size()), MaxVisibleItems);
    // The extra 16 is the scroll area's inset of 8 at the top and at the bottom: three rows of 88
    // make 280.
    const float height = itemHeight * static_cast<float>(shown) + 16.0f;

    auto& panel = layer.AddChild<Image>("Panel");
    panel.SetColor(_panelColor);
    if (context != nullptr && context->sprites != nullptr) {
        panel.SetSprite(context->sprites->RoundedRect(16.0f));
    }
    panel.SetAnchor({0.5f, 0.5f});
    panel.SetSize({width, height});
    // Below the dropdown, or above it when the canvas ends first.
    const bool below = quad[0].y - height >= 0.0f;
    // The pivot is the panel corner that touches the dropdown: top left when it opens below,
    // bottom left when above. With height 280, a dropdown whose bottom is at 300 opens below, and
    // one at 200 opens above.
    panel.SetPivot(below ? glm::vec2(0.0f, 1.0f) : glm::vec2(0.0f, 0.0f));
    panel.SetWorldPosition(below ? quad[0] - glm::vec2(0.0f, 4.0f) : quad[3] + glm::vec2(0.0f, 4.0f));

    auto& scroll = panel.AddChild<ScrollArea>("Scroll");
    scroll.Stretch({8.0f, 8.0f, 8.0f, 8.0f});
    scroll.SetHorizontal(false);
    scroll.Content().SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    // The content is as tall as all options together, while the panel shows at most
    // MaxVisibleItems of them.
    scroll.Content().SetSize({0.0f, itemHeight * static_cast<float>(_options.size())});
    for (std::size_t i = 0; i < _options.size(); ++i) {
        auto& item = scroll.Content().AddChild<Button>("Item " + std::to_string(i), _options[i].text);
        item.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        item.SetPivot({0.5f, 1.0f});
        item.SetSize({0.0f, itemHeight - 4.0f});
        // Rows run down from the content's top edge: with itemHeight 88, item 2 sits at -176 and
        // is 84 high, leaving a gap of 4.
        item.SetPosition({0.0f, -static_cast<float>(i) * itemHeight});
        const bool current = static_cast<int>(i) == _value;
        // Other rows keep their background at alpha 0, so just the current one stands out.
        item.Background().SetColor(current ? _itemColor.WithAlpha(1.0f) : _itemColor.WithAlpha(0.0f));
        if (context != nullptr && context->sprites != nullptr) {
            item.Background().SetSprite(context->sprites->RoundedRect(12.0f));
        }
        Text* label = item.Label();
        label->SetColor(_textColor);
        label->SetFontSize(_caption->FontSize());
        label->SetAlignment(HorizontalAlign::Left, VerticalAlign::Middle);
        const bool hasImage = !_options[i].image.IsEmpty();
        // 88 is the picture's left margin of 16, its width of 56 and a gap of 16.
        label->Stretch({hasImage ? 88.0f : 24.0f, 0.0f, 16.0f, 0.0f});
        if (hasImage) {
            auto& picture = item.AddChild<Image>("Image");
            picture.SetSprite(_options[i].image);
            picture.SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
            picture.SetPivot({0.0f, 0.5f});
            picture.SetPosition({16.0f, 0.0f});
            picture.SetSize({56.0f, 56.0f});
            picture.SetPreserveAspect(true);
            picture.SetBlocksPointer(false);
        }
        const int index = static_cast<int>(i);
        item.Clicked.Subscribe([this, index] {
            // ValueChanged is raised while the list is still open. Picking the current item just
            // closes it.
            Set(index, true);
            Hide();
        });
    }
    // Scrolls far enough to make the current item the last visible row: value 7 with 5 shown skips
    // 3 rows, and a value within the first screen skips none.
    scroll.SetScrollOffset({0.0f, itemHeight * static_cast<float>(std::max(0, _value - shown + 1))});
}

void Dropdown::Hide() {
    if (auto list = _list.lock()) {
        // The keyboard's place inside the list comes back to the dropdown.
        EngineContext* context = Context();
        // A dropdown that is itself destroyed must not take the focus.
        if (context != nullptr && context->events != nullptr && !IsDestroyed()) {
            // Walks up from the focused node to learn whether it lies inside the list; focus
            // elsewhere is left alone. This has to happen before the list is destroyed.
            for (Node* node = context->events->Focused(); node != nullptr; node = node->Parent()) {
                if (node == list.get()) {
                    context->events->SetFocus(this, context->events->IsFocusVisible());
                    break;
                }
            }
        }
        list->Destroy();
    }
    // After this a second Hide finds no list and does nothing.
    _list.reset();
}

void Dropdown::OnDestroy() {
    // The handlers in the list capture this dropdown, so the list must not outlast it.
    Hide();
}

}  // namespace Whitmoor::Platform::Engine
