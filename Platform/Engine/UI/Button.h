#pragma once
// A pressable button: a background image (the tinted target) and an optional label; Clicked is
// raised on a press and release over it while it is usable. Main thread only.

#include <string>

#include "Platform/Engine/Core/Event.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Selectable.h"
#include "Platform/Engine/UI/Text.h"

namespace Whitmoor::Platform::Engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    // Makes the background image ("Background") and, with a label, a centred text ("Label").
    explicit Button(std::string name = {}, std::string label = {});

    Image& Background() { return *_background; }
    // Null when made without a label.
    Text* Label() { return _label; }

    Event<> Clicked;
    auto OnClickAsObservable() { return Clicked.AsObservable(); }

    void OnPointerClick(const PointerEventData& event) override;
    void Submit() override;

private:
    Image* _background;
    Text* _label = nullptr;
};

}  // namespace Whitmoor::Platform::Engine
