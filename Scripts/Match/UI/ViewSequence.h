#pragma once
// How the match views make the sequences they return: on the frame loop's runner, killed with the
// view, and played by themselves from the next frame unless the caller has placed them in a longer
// sequence (the animation queue) by then, like the fades of FadeBaseView. Main thread only.

#include <memory>

#include "Platform/Engine/Scene/Node.h"
#include "Platform/Tween/Sequence.h"

namespace Whitmoor::Scripts::Match::UI::ViewSequence {

// A fresh sequence owned by the node.
std::shared_ptr<Platform::Tween::Sequence> Create(Platform::Engine::Node& owner);
// Plays the sequence next frame unless it has been placed or started by then.
void PlayUnlessPlaced(Platform::Engine::Node& owner,
                      const std::shared_ptr<Platform::Tween::Sequence>& sequence);
// Create, then PlayUnlessPlaced: the usual start of a returned sequence.
std::shared_ptr<Platform::Tween::Sequence> CreateReturned(Platform::Engine::Node& owner);

}  // namespace Whitmoor::Scripts::Match::UI::ViewSequence
