#pragma once
// A player's round icon whose background takes the seat's colour. Main thread only.

#include <string>

#include "Platform/Engine/UI/Image.h"

namespace Whitmoor::Scripts::Common::UI {

class PlayerIconView : public Platform::Engine::Node {
public:
    explicit PlayerIconView(std::string name = {});

    // Throws WhitmoorException "Invalid order: {0}" outside 0..5.
    void SetColor(int order);
    Platform::Engine::Image& Background() { return *_background; }
    Platform::Engine::Image& Icon() { return *_icon; }

private:
    Platform::Engine::Image* _background;
    Platform::Engine::Image* _icon;
};

}  // namespace Whitmoor::Scripts::Common::UI
