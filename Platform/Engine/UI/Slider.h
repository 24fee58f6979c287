#pragma once
// A value between a minimum and a maximum set by pressing or dragging along a track: a
// background, a fill up to the value and a handle at the value. Whole numbers only when asked
// (an on/off switch is a slider from 0 to 1 in whole numbers). Main thread only.

#include <string>

#include "Platform/Engine/Core/Event.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Selectable.h"

namespace Whitmoor::Platform::Engine {

class Slider : public Selectable, public IDragHandler {
public:
    explicit Slider(std::string name = {});

    float Value() const { return _value; }
    // Clamped (and rounded for whole numbers); raises ValueChanged when it changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float MinValue() const { return _min; }
    float MaxValue() const { return _max; }
    void SetRange(float min, float max);
    bool WholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool whole);
    // 0..1 along the track.
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);

    Image& Background() { return *_background; }
    Image& Fill() { return *_fill; }
    Image& Handle() { return *_handle; }

    Event<float> ValueChanged;
    auto OnValueChangedAsObservable() { return ValueChanged.AsObservable(); }

    void OnPointerDown(const PointerEventData& event) override;
    void OnBeginDrag(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnEndDrag(const PointerEventData& event) override;

private:
    void Set(float value, bool notify);
    void SetFromPointer(glm::vec2 canvasPoint);
    void UpdateVisuals();

    float _min = 0.0f;
    float _max = 1.0f;
    float _value = 0.0f;
    bool _wholeNumbers = false;
    Image* _background;
    Node* _fillArea;
    Image* _fill;
    Node* _handleArea;
    Image* _handle;
};

}  // namespace Whitmoor::Platform::Engine
