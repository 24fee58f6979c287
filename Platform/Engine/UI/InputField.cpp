/*
 * Edits one line of text from keys, committed text, an IME composition and the pointer, and draws
 * its caret and selection. The text is stored as UTF-8, while the caret and anchor are code point
 * indices into it; edits decode it, rebuild it from a prefix and a suffix, and pass through
 * Replace, which clamps both indices, refreshes the view and may raise ValueChanged. A composition
 * is kept apart from the text and merged in for display. Focus is asked for through the event
 * system, and the focus callbacks start and stop SDL text input. Update then slides the text so
 * the caret stays visible, and drawing reads that same layout.
 */
#include "Platform/Engine/UI/InputField.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/Core/Affine2D.h"
#include "Platform/Engine/Core/Utf8.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Scene/DrawContext.h"
#include "Platform/Engine/UI/EventSystem.h"

namespace Whitmoor::Platform::Engine {

namespace {

// Caret blink: on for half the period, off for the other half.
constexpr double BlinkPeriod = 1.0;
// A put-back text may itself be put back; past this depth the field stops asking.
constexpr int MaxNotifyDepth = 8;

// A count past the end yields the whole text, so callers need no bounds check.
std::string Prefix(const std::vector<char32_t>& codePoints, std::size_t count) {
    return Utf8::Encode(std::vector<char32_t>(
        codePoints.begin(),
        codePoints.begin() + static_cast<std::ptrdiff_t>(std::min(count, codePoints.size()))));
}

// A start past the end yields an empty string, which lets a deletion ask for the part after the
// last character.
std::string Suffix(const std::vector<char32_t>& codePoints, std::size_t from) {
    from = std::min(from, codePoints.size());
    return Utf8::Encode(
        std::vector<char32_t>(codePoints.begin() + static_cast<std::ptrdiff_t>(from), codePoints.end()));
}

// Characters of one class form a word for a double press: spaces, Latin letters and digits,
// other ASCII signs, hiragana, katakana, kanji, and anything else.
int WordClass(char32_t c) {
    if (c == U' ' || c == U'\t' || c == 0x3000) {
        return 0;
    }
    if (c < 0x80) {
        const bool word =
            (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'_';
        return word ? 1 : 2;
    }
    if (c >= 0x3040 && c <= 0x309F) {
        return 3;
    }
    if (c >= 0x30A0 && c <= 0x30FF) {
        return 4;
    }
    if (c >= 0x4E00 && c <= 0x9FFF) {
        return 5;
    }
    // Below U+3000 the rest joins the ASCII letters, so "café" is one word although its last
    // letter is not ASCII. From U+3000 up, what no range above took, such as the ideographic full
    // stop, forms its own class.
    return c < 0x3000 ? 1 : 6;
}

}  // namespace

// Draws the selection under the text, inside the field's clipped text area.
class SelectionHighlight : public Node {
public:
    explicit SelectionHighlight(InputField& field) : Node("Selection"), _field(field) {}

protected:
    void Draw(DrawContext& context, const NodeGeometry&) override { _field.DrawSelection(context); }

private:
    // A plain reference: the field must outlive this node, which the field's constructor places in
    // its own tree.
    InputField& _field;
};

InputField::InputField(std::string name) : Selectable(std::move(name)) {
    SetSize({600.0f, 88.0f});
    _background = &AddChild<Image>("Background");
    _background->Stretch();
    // Presses have to reach the field itself rather than its background.
    _background->SetBlocksPointer(false);
    _viewport = &AddChild<Node>("TextArea");
    // The margins leave a text area of 552 by 76 at the default size. Clipping hides the part of a
    // long text that Update slides out of it.
    _viewport->Stretch({24.0f, 6.0f, 24.0f, 6.0f});
    _viewport->SetClipsChildren(true);
    // Added before the two texts so that it lies beneath them.
    _viewport->AddChild<SelectionHighlight>(*this).Stretch();
    _placeholder = &_viewport->AddChild<Text>("Placeholder");
    _placeholder->Stretch();
    _placeholder->SetWrap(false);
    _placeholder->SetRichText(false);
    _placeholder->SetColor(Color::White().WithAlpha(0.45f));
    _placeholder->SetFontSize(40.0f);
    _textView = &_viewport->AddChild<Text>("Text");
    _textView->Stretch();
    _textView->SetWrap(false);
    // Typed markup stays literal, so positions in the view match code points in the text.
    _textView->SetRichText(false);
    _textView->SetFontSize(40.0f);
    SetTargetGraphic(_background);
}

void InputField::SetText(std::string text) {
    if (_characterLimit > 0 && Utf8::Utf16Length(text) > _characterLimit) {
        const auto codePoints = Utf8::Decode(text);
        std::size_t units = 0;
        std::size_t keep = 0;
        // Counts UTF-16 units but cuts between code points, so a surrogate pair is never split.
        // With a limit of 3, "a", U+1F600 and "b" need 1, 2 and 1 units: the first two fit exactly
        // and "b" is dropped. With a limit of 2 just "a" remains.
        while (keep < codePoints.size() && units + (codePoints[keep] >= 0x10000 ? 2 : 1) <= _characterLimit) {
            units += codePoints[keep] >= 0x10000 ? 2 : 1;
            ++keep;
        }
        text = Prefix(codePoints, keep);
    }
    // Compared after the cut, so a text that differs only beyond the limit raises no event.
    if (text == _text) {
        return;
    }
    Replace(std::move(text), true);
}

void InputField::SetTextWithoutNotify(std::string text) {
    Replace(std::move(text), false);
}

// Callers that move the caret do so first: this clamps it to the new text, and a ValueChanged
// handler already sees the final position.
void InputField::Replace(std::string text, bool notify) {
    _text = std::move(text);
    _caret = std::min(_caret, Utf8::CodePointCount(_text));
    _anchor = std::min(_anchor, Utf8::CodePointCount(_text));
    RefreshView();
    // A handler that calls SetText re-enters here one level deeper. At depth 8 the text and view
    // still change but no event is raised, which ends two handlers' endless corrections.
    if (notify && _notifyDepth < MaxNotifyDepth) {
        ++_notifyDepth;
        ValueChanged.Invoke(_text);
        --_notifyDepth;
    }
}

void InputField::SetCaret(std::size_t caret) {
    MoveCaret(caret, false);
}

// Clamps to the text's end, so callers may pass a position one too far. Extending leaves the
// anchor where it was, and the selection grows or shrinks from there.
void InputField::MoveCaret(std::size_t caret, bool extend) {
    _caret = std::min(caret, Utf8::CodePointCount(_text));
    if (!extend) {
        _anchor = _caret;
    }
    // Restarts the blink in its visible half, so the caret does not vanish while it moves.
    _blink = 0.0;
    RefreshView();
}

void InputField::Select(std::size_t anchor, std::size_t caret) {
    // The anchor is set first because MoveCaret, told to extend, leaves it alone.
    _anchor = std::min(anchor, Utf8::CodePointCount(_text));
    MoveCaret(caret, true);
}

void InputField::SelectAll() {
    Select(0, Utf8::CodePointCount(_text));
}

// Cuts at the selection's end, then drops what precedes its start. For "hello" with the anchor at
// 4 and the caret at 1, "hell" becomes "ell". Both indices must lie within the text, which the
// clamping in Replace and MoveCaret ensures.
std::string InputField::SelectedText() const {
    const auto codePoints = Utf8::Decode(_text);
    return Suffix(std::vector<char32_t>(codePoints.begin(),
                                        codePoints.begin() + static_cast<std::ptrdiff_t>(SelectionEnd())),
                  SelectionStart());
}

// Returns whether there was a selection, so Backspace and Delete know if they still have a single
// character to remove.
bool InputField::DeleteSelection(bool notify) {
    if (!HasSelection()) {
        return false;
    }
    const auto current = Utf8::Decode(_text);
    const std::size_t start = SelectionStart();
    std::string next = Prefix(current, start) + Suffix(current, SelectionEnd());
    _caret = start;
    _anchor = start;
    _blink = 0.0;
    Replace(std::move(next), notify);
    return true;
}

// Shows the text with any composition spliced in at the caret. The insertion needs a byte offset,
// hence the conversion from a code point index. While composing, view positions after the caret
// therefore no longer match positions in the text.
void InputField::RefreshView() {
    std::string shown = _text;
    if (!_composition.empty()) {
        const std::size_t at = Utf8::OffsetOfCodePoint(_text, _caret);
        shown.insert(at, _composition);
    }
    _textView->SetText(shown);
    // Tests the shown string, so a composition hides the placeholder before anything is committed.
    _placeholder->SetActive(shown.empty());
}

void InputField::Insert(std::string_view text) {
    auto incoming = Utf8::Decode(text);
    if (_content == InputContent::Digits) {
        // Keeps ASCII digits alone; full-width digits are dropped as well. Typing and pasting both
        // pass through here, SetText does not.
        std::erase_if(incoming, [](char32_t c) { return c < U'0' || c > U'9'; });
    }
    const auto current = Utf8::Decode(_text);
    const std::size_t start = SelectionStart();
    const std::size_t end = SelectionEnd();
    if (_characterLimit > 0) {
        // The selection gives its room to what replaces it.
        std::size_t units = Utf8::Utf16Length(Prefix(current, start) + Suffix(current, end));
        // Takes as many whole code points as still fit. With a limit of 5 and "cd" selected in
        // "abcd", counting starts at 2; inserting "x", U+1F600 and "y" gives 3, then 5, and "y"
        // would make 6, so two are kept.
        std::size_t keep = 0;
        while (keep < incoming.size()) {
            const std::size_t size = incoming[keep] >= 0x10000 ? 2 : 1;
            if (units + size > _characterLimit) {
                break;
            }
            units += size;
            ++keep;
        }
        incoming.resize(keep);
    }
    // When filtering or the limit leaves nothing, the selected text stays and no event is raised.
    if (incoming.empty()) {
        return;
    }
    std::string next = Prefix(current, start) + Utf8::Encode(incoming) + Suffix(current, end);
    _caret = start + incoming.size();
    _anchor = _caret;
    _blink = 0.0;
    Replace(std::move(next), true);
}

void InputField::Focus() {
    if (EngineContext* context = Context(); context != nullptr && context->events != nullptr) {
        context->events->SetFocus(this);
    }
}

void InputField::Blur() {
    if (EngineContext* context = Context(); context != nullptr && context->events != nullptr) {
        // Gives up the focus only if this field holds it, so another node's focus is not cleared.
        if (context->events->Focused() == this) {
            context->events->SetFocus(nullptr);
        }
    }
}

// The conversion goes through the text node, whose position carries the sideways scroll.
std::size_t InputField::IndexAtPointer(glm::vec2 canvasPoint) {
    return _textView->IndexAt(_textView->WorldToLocal(canvasPoint));
}

void InputField::OnPointerDown(const PointerEventData& event) {
    Selectable::OnPointerDown(event);
    // During a composition the view holds extra characters, so an index taken from the pointer
    // would not fit the text.
    if (!_focused || !_composition.empty()) {
        return;
    }
    const std::size_t index = IndexAtPointer(event.position);
    const glm::vec2 moved = event.position - _lastPressAt;
    // A double press needs an earlier press, little time and little distance. Presses at 10.0 and
    // 10.3 on one spot count as double and reset the mark to -1; a third at 10.5 is then a single
    // press again.
    const bool twice = _lastPress >= 0.0 && _clock - _lastPress <= DoublePressSeconds &&
                       glm::dot(moved, moved) < EventSystem::DragThreshold * EventSystem::DragThreshold;
    // A third press starts over rather than selecting again.
    _lastPress = twice ? -1.0 : _clock;
    _lastPressAt = event.position;
    const auto codePoints = Utf8::Decode(_text);
    if (!twice || codePoints.empty()) {
        SetCaret(index);
        return;
    }
    // The word under the pointer: the run of characters of one class around it.
    const std::size_t at = std::min(index, codePoints.size() - 1);
    const int kind = WordClass(codePoints[at]);
    // Grows both ways while the class stays the same. In "ab cd", index 3 gives start 3 and end 5,
    // the end being exclusive.
    std::size_t start = at;
    while (start > 0 && WordClass(codePoints[start - 1]) == kind) {
        --start;
    }
    std::size_t end = at + 1;
    while (end < codePoints.size() && WordClass(codePoints[end]) == kind) {
        ++end;
    }
    Select(start, end);
}

void InputField::OnBeginDrag(const PointerEventData& event) {
    // The first drag event already extends the selection, from the anchor that the press left.
    OnDrag(event);
}

void InputField::OnDrag(const PointerEventData& event) {
    if (_focused && _composition.empty()) {
        MoveCaret(IndexAtPointer(event.position), true);
    }
}

void InputField::OnFocus() {
    // Hands the focus back before any editing state is set; OnBlur then finds the field unfocused
    // and reports no ended edit.
    if (!Interactable()) {
        Blur();
        return;
    }
    Selectable::OnFocus();
    _focused = true;
    _ended = false;
    _blink = 0.0;
    _caret = Utf8::CodePointCount(_text);
    _anchor = _caret;
    SDL_StartTextInput();
    UpdateImeRect();
}

void InputField::OnBlur() {
    Selectable::OnBlur();
    if (!_focused) {
        return;
    }
    _focused = false;
    _anchor = _caret;
    // An uncommitted composition is discarded; it was never part of the text.
    _composition.clear();
    SDL_StopTextInput();
    RefreshView();
    // EndEdit has already reported its own reason when it causes this blur, so LostFocus is raised
    // only for an edit that is still open.
    if (!_ended) {
        _ended = true;
        EditEnded.Invoke(EditEnd{_text, EditEndReason::LostFocus});
    }
}

void InputField::EndEdit(EditEndReason reason) {
    if (!_focused || _ended) {
        return;
    }
    // Set before the event and the blur, so that neither a handler that blurs the field nor the
    // blur below reports a second end.
    _ended = true;
    EditEnded.Invoke(EditEnd{_text, reason});
    Blur();
    if (_focused) {
        // Not focused through the event system (no scene): end the edit here.
        _focused = false;
        _composition.clear();
        SDL_StopTextInput();
        RefreshView();
    }
}

// Returns true when the field consumes the key, which includes key releases and keys without an
// action here.
bool InputField::OnKey(const InputEvent& event) {
    if (!_focused) {
        return false;
    }
    // Tab leaves the field; every other key is the field's while it has the focus.
    if (event.key == SDLK_TAB) {
        return false;
    }
    if (event.type != InputEventType::KeyDown) {
        return true;
    }
    const bool command = (event.modifiers & (KMOD_CTRL | KMOD_GUI)) != 0;
    const bool shift = (event.modifiers & KMOD_SHIFT) != 0;
    const std::size_t length = Utf8::CodePointCount(_text);
    // While composing, the IME owns the editing keys.
    const bool composing = !_composition.empty();
    switch (event.key) {
        case SDLK_BACKSPACE:
            // A removed selection uses up the key press. Otherwise "abc" with the caret at 2 moves
            // it to 1 and joins "a" and "c".
            if (!composing && !DeleteSelection(true) && _caret > 0) {
                const auto current = Utf8::Decode(_text);
                --_caret;
                _anchor = _caret;
                Replace(Prefix(current, _caret) + Suffix(current, _caret + 1), true);
            }
            break;
        case SDLK_DELETE:
            if (!composing && !DeleteSelection(true) && _caret < length) {
                const auto current = Utf8::Decode(_text);
                // The caret stays put, since the removed character lies after it.
                Replace(Prefix(current, _caret) + Suffix(current, _caret + 1), true);
            }
            break;
        case SDLK_LEFT:
            if (!composing) {
                // Without Shift a selection collapses to its start.
                if (HasSelection() && !shift) {
                    SetCaret(SelectionStart());
                } else {
                    // The index is unsigned: going below zero would wrap to a huge value, which
                    // the clamp would turn into the end of the text.
                    MoveCaret(_caret > 0 ? _caret - 1 : 0, shift);
                }
            }
            break;
        case SDLK_RIGHT:
            if (!composing) {
                if (HasSelection() && !shift) {
                    SetCaret(SelectionEnd());
                } else {
                    MoveCaret(_caret + 1, shift);
                }
            }
            break;
        case SDLK_HOME:
            if (!composing) {
                MoveCaret(0, shift);
            }
            break;
        case SDLK_END:
            if (!composing) {
                MoveCaret(length, shift);
            }
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // While composing, Enter belongs to the IME and must not submit.
            if (!composing) {
                Submitted.Invoke(_text);
                EndEdit(EditEndReason::Submit);
            }
            break;
        case SDLK_ESCAPE:
            if (!composing) {
                EndEdit(EditEndReason::Cancel);
            }
            break;
        case SDLK_a:
            if (command && !composing) {
                SelectAll();
            }
            break;
        case SDLK_v:
            if (command && !composing) {
                if (char* clipboard = SDL_GetClipboardText(); clipboard != nullptr) {
                    // SDL hands over the clipboard buffer, so it is copied and released before
                    // inserting.
                    const std::string pasted = clipboard;
                    SDL_free(clipboard);
                    Insert(pasted);
                }
            }
            break;
        case SDLK_c:
        case SDLK_x:
            if (command && !composing && HasSelection()) {
                // Copied before a cut removes it, as deleting collapses the selection.
                SDL_SetClipboardText(SelectedText().c_str());
                if (event.key == SDLK_x) {
                    DeleteSelection(true);
                }
            }
            break;
        default:
            break;
    }
    return true;
}

void InputField::OnTextInput(const std::string& text) {
    if (!_focused) {
        return;
    }
    // The committed text takes the composition's place; clearing first keeps both from being shown
    // together.
    _composition.clear();
    Insert(text);
    // Insert returns without a refresh when nothing fits or passes the filter, and the cleared
    // composition would stay on screen.
    RefreshView();
}

void InputField::OnComposition(const std::string& text, int cursor) {
    if (!_focused) {
        return;
    }
    // A composition replaces the selection, as typing does.
    if (!text.empty()) {
        DeleteSelection(true);
    }
    _composition = text;
    _compositionCursor = cursor;
    RefreshView();
}

// Tells SDL where the caret is, so that the IME can place its window there. The position is where
// a composition begins, not the cursor inside it.
void InputField::UpdateImeRect() {
    EngineContext* context = Context();
    if (context == nullptr || context->renderer == nullptr) {
        return;
    }
    SDL_Window* window = SDL_RenderGetWindow(context->renderer->Raw());
    if (window == nullptr) {
        return;
    }
    const glm::vec3 caret = _textView->CaretAt(_caret);
    const NodeGeometry geometry = _textView->Geometry();
    const auto& scaler = context->renderer->Scaler();
    const glm::vec2 top = scaler.CanvasToPixel(Affine2D::Apply(geometry.world, {caret.x, caret.z}));
    const glm::vec2 bottom = scaler.CanvasToPixel(Affine2D::Apply(geometry.world, {caret.x, caret.y}));
    int windowWidth = 1;
    int windowHeight = 1;
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    // SDL expects window coordinates, which differ from output pixels on high-density displays:
    // 2560 pixels across a 1280 wide window give a ratio of 2, so pixel 600 becomes 300. The lower
    // bound of 1 prevents a division by zero.
    const glm::vec2 ratio =
        glm::vec2(scaler.OutputSize()) / glm::vec2(std::max(1, windowWidth), std::max(1, windowHeight));
    SDL_Rect rect{static_cast<int>(top.x / ratio.x), static_cast<int>(top.y / ratio.y), 1,
                  std::max(1, static_cast<int>((bottom.y - top.y) / ratio.y))};
    SDL_SetTextInputRect(&rect);
}

void InputField::Update(double deltaSeconds) {
    Selectable::Update(deltaSeconds);
    _blink += deltaSeconds;
    _clock += deltaSeconds;
    if (!_focused) {
        // An unfocused field shows its text from the beginning.
        _scroll = 0.0f;
        _textView->SetPosition({0.0f, 0.0f});
        return;
    }
    // Keep the caret in view by sliding the text sideways.
    const std::size_t shownCaret =
        _caret + static_cast<std::size_t>(std::max(0, _compositionCursor)) * (_composition.empty() ? 0 : 1);
    // The composition's cursor counts only while there is a composition, because its old value
    // remains after clearing.
    const glm::vec3 caret = _textView->CaretAt(shownCaret);
    const Rect view = _textView->Geometry().rect;
    const float margin = 8.0f;
    // Scrolls just far enough. With a view from 0 to 552 and the margin of 8, a caret at 700 gives
    // a scroll of 156; moving it back to 100 then gives 100.
    if (caret.x - _scroll > view.x + view.width - margin) {
        _scroll = caret.x - (view.x + view.width - margin);
    } else if (caret.x - _scroll < view.x) {
        _scroll = std::max(0.0f, caret.x - view.x);
    }
    _textView->SetPosition({-_scroll, 0.0f});
    // Repeated every frame while focused, since typing, scrolling or layout can move the caret.
    UpdateImeRect();
}

void InputField::DrawSelection(DrawContext& context) {
    // Hidden while composing, as the view's positions are then shifted by the composition.
    if (!_focused || !HasSelection() || !_composition.empty()) {
        return;
    }
    const NodeGeometry text = _textView->Geometry();
    const glm::vec3 from = _textView->CaretAt(SelectionStart());
    const glm::vec3 to = _textView->CaretAt(SelectionEnd());
    // One rectangle is enough because the text does not wrap: the start gives the lower and upper
    // edges, the end only its x.
    context.renderer.FillQuad(
        Quad{Affine2D::Apply(text.world, {from.x, from.y}), Affine2D::Apply(text.world, {to.x, from.y}),
             Affine2D::Apply(text.world, {to.x, from.z}), Affine2D::Apply(text.world, {from.x, from.z})},
        _selectionColor.WithAlpha(_selectionColor.a * text.opacity));
}

void InputField::DrawOver(DrawContext& context, const NodeGeometry& geometry) {
    DrawFocusRing(context, geometry);
    if (!_focused) {
        return;
    }
    const NodeGeometry text = _textView->Geometry();
    const float alpha = text.opacity * _caretColor.a;
    // The underline is drawn ahead of the blink test, so it stays steady while the caret flashes.
    if (!_composition.empty()) {
        const auto compositionLength = Utf8::CodePointCount(_composition);
        const glm::vec3 from = _textView->CaretAt(_caret);
        const glm::vec3 to = _textView->CaretAt(_caret + compositionLength);
        const float y = from.y + 4.0f;
        context.renderer.FillQuad(
            Quad{Affine2D::Apply(text.world, {from.x, y}), Affine2D::Apply(text.world, {to.x, y}),
                 Affine2D::Apply(text.world, {to.x, y + 3.0f}),
                 Affine2D::Apply(text.world, {from.x, y + 3.0f})},
            _caretColor.WithAlpha(alpha));
    }
    // At 1.3 seconds the remainder 0.3 shows the caret; at 1.7 the remainder 0.7 hides it.
    if (std::fmod(_blink, BlinkPeriod) >= BlinkPeriod * 0.5) {
        return;
    }
    const std::size_t shownCaret =
        _caret + (_composition.empty() ? 0 : static_cast<std::size_t>(std::max(0, _compositionCursor)));
    const glm::vec3 caret = _textView->CaretAt(shownCaret);
    // Shortens the caret by 12 percent of the line height at both ends.
    const float inset = (caret.z - caret.y) * 0.12f;
    const float x = caret.x;
    context.renderer.FillQuad(Quad{Affine2D::Apply(text.world, {x, caret.y + inset}),
                                   Affine2D::Apply(text.world, {x + 3.0f, caret.y + inset}),
                                   Affine2D::Apply(text.world, {x + 3.0f, caret.z - inset}),
                                   Affine2D::Apply(text.world, {x, caret.z - inset})},
                              _caretColor.WithAlpha(alpha));
}

}  // namespace Whitmoor::Platform::Engine
