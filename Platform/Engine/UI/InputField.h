#pragma once
// A one-line text input: pressing it takes the keyboard focus and starts the system's text input
// (and IME: the composition shows underlined at the caret until committed); typing, deleting and
// moving the caret; a selection (Shift with the arrows, Home and End, a drag, a double press on a
// word, Ctrl+A) that typing, Backspace, Delete and a paste replace; Ctrl+C, X and V through the
// system clipboard; a character limit (in UTF-16 code units, as the platforms count); Enter
// submits, Escape cancels, pressing elsewhere or Tab loses the focus, and each of those ends the
// edit with its reason. A handler of ValueChanged may put another text back with SetText, and the
// field shows what it put back. Positions count code points, so Japanese text is safe.
// Main thread only.

#include <algorithm>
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

class InputField : public Selectable, public IDragHandler {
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
    // The selection runs between the anchor and the caret; empty when they meet.
    std::size_t SelectionAnchor() const { return _anchor; }
    bool HasSelection() const { return _anchor != _caret; }
    std::size_t SelectionStart() const { return std::min(_anchor, _caret); }
    std::size_t SelectionEnd() const { return std::max(_anchor, _caret); }
    std::string SelectedText() const;
    void Select(std::size_t anchor, std::size_t caret);
    void SelectAll();
    void SetSelectionColor(Color color) { _selectionColor = color; }
    // Two presses closer than this (seconds) select the word under the pointer.
    static constexpr double DoublePressSeconds = 0.4;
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
    bool OnKey(const InputEvent& event) override;
    void OnTextInput(const std::string& text) override;
    void OnComposition(const std::string& text, int cursor) override;
    void OnBeginDrag(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnEndDrag(const PointerEventData&) override {}

protected:
    void Update(double deltaSeconds) override;
    void DrawOver(DrawContext& context, const NodeGeometry& geometry) override;

private:
    friend class SelectionHighlight;
    void DrawSelection(DrawContext& context);
    std::size_t IndexAtPointer(glm::vec2 canvasPoint);
    // Removes the selected text, if any; the caret stays where it began.
    bool DeleteSelection(bool notify);
    // Moves the caret, taking the selection along with Shift, or collapsing it without.
    void MoveCaret(std::size_t caret, bool extend);
    void Insert(std::string_view text);
    void Replace(std::string text, bool notify);
    void EndEdit(EditEndReason reason);
    void RefreshView();
    void UpdateImeRect();

    std::string _text;
    std::size_t _caret = 0;
    std::size_t _anchor = 0;
    double _clock = 0.0;
    double _lastPress = -1.0;
    glm::vec2 _lastPressAt{0.0f};
    Color _selectionColor = Color::FromBytes(0x47, 0x73, 0x97, 0xB0);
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
