#pragma once
// The base of the views that fade in and out: created transparent and hidden; Show and Hide
// build the fade (0.3 s) and return it. A returned fade plays by itself from the next frame
// unless the caller has placed it in a longer sequence first (the animation queue).
// Main thread only.

#include <memory>
#include <string>

#include "Platform/Engine/Scene/Node.h"
#include "Platform/Tween/Sequence.h"

namespace Whitmoor::Scripts::Common::UI {

class FadeBaseView : public Platform::Engine::Node {
public:
    static constexpr float Duration = 0.3f;

    explicit FadeBaseView(std::string name = {});

    virtual std::shared_ptr<Platform::Tween::Sequence> Show();
    virtual std::shared_ptr<Platform::Tween::Sequence> Hide();

protected:
    // A sequence on the frame loop's runner, killed with the view.
    std::shared_ptr<Platform::Tween::Sequence> NewSequence();
    // Plays the sequence next frame unless someone has placed or started it by then.
    void PlayUnlessPlaced(const std::shared_ptr<Platform::Tween::Sequence>& sequence);
};

}  // namespace Whitmoor::Scripts::Common::UI
