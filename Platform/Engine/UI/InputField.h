#pragma once
// A one-line text input: pressing it takes the keyboard focus and starts the system's text input
// (and IME: the composition shows underlined at the caret until committed); typing, deleting and
// moving the caret; a character limit (in UTF-16 code units, as the platforms count); Enter
// submits, Escape cancels, pressing elsewhere loses the focus, and each of those ends the edit
// with its reason. A handler of ValueChanged may put another text back with SetText, and the
// field shows what it put back. Main thread only.

#include <cstddef>
#include <string>

#include "Platform/Engine/Core/Event.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Selectable.h"
#include "Platform/Engine/UI/Text.h"

namespace Whitmoor::Platform::Engine {

enum class EditEndReason { Submit, Cancel, LostFocus };

struct EditEnd {
    std::string text;
    EditEndReason reason = EditEndReason::Submit;
};

enum class InputContent { Standard, Digits };

class InputField : public Selectable, public IFocusHandler {
public:
    explicit InputField(std::string name = {});

    const std::string& GetText() const { return _text; }
    // Cut to the character limit; raises ValueChanged when the text changes.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);

    // Zero: no limit.
    void SetCharacterLimit(std::size_t limit) { _characterLimit = limit; }
    std::size_t CharacterLimit() const { return _characterLimit; }
    void SetContent(InputContent content) { _content = content; }

    bool IsFocused() const { return _focused; }
    // Takes or gives up the focus as a press would.
    void Focus();
    void Blur();
    // The caret, in characters from the start.
    std::size_t Caret() const { return _caret; }
    void SetCaret(std::size_t caret);
    // The IME text being composed (not yet part of the text).
    const std::string& Composition() const { return _composition; }

    Image& Background() { return *_background; }
    Text& TextComponent() { return *_textView; }
    Text& Placeholder() { return *_placeholder; }
    void SetCaretColor(Color color) { _caretColor = color; }

    Event<std::string> ValueChanged;
    Event<std::string> Submitted;
    Event<EditEnd> EditEnded;
    auto OnValueChangedAsObservable() { return ValueChanged.AsObservable(); }
    auto OnEndEditAsObservable() { return EditEnded.AsObservable(); }

    void OnPointerDown(const PointerEventData& event) override;
    void OnFocus() override;
    void OnBlur() override;
    void OnKey(const InputEvent& event) override;
    void OnTextInput(const std::string& text) override;
    void OnComposition(const std::string& text, int cursor) override;

protected:
    void Update(double deltaSeconds) override;
    void DrawOver(DrawContext& context, const NodeGeometry& geometry) override;

private:
    void Insert(std::string_view text);
    void Replace(std::string text, bool notify);
    void EndEdit(EditEndReason reason);
    void RefreshView();
    void UpdateImeRect();

    std::string _text;
    std::size_t _caret = 0;
    std::string _composition;
    int _compositionCursor = 0;
    std::size_t _characterLimit = 0;
    InputContent _content = InputContent::Standard;
    bool _focused = false;
    bool _ended = false;
    int _notifyDepth = 0;
    double _blink = 0.0;
    float _scroll = 0.0f;
    Color _caretColor = Color::White();
    Image* _background;
    Node* _viewport;
    Text* _textView;
    Text* _placeholder;
};

}  // namespace Whitmoor::Platform::Engine
