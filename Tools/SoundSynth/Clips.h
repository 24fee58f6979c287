#pragma once
// The recipes of the sixteen clips the sound manager plays, by clip name.

#include <string>
#include <string_view>
#include <vector>

#include "Tools/SoundSynth/Synth.h"

namespace Whitmoor::Tools::SoundSynth {

// The clip names, in the order the sound manager declares its clips.
const std::vector<std::string>& ClipNames();

// Throws std::invalid_argument for a name not in ClipNames().
Buffer MakeClip(std::string_view name);

}  // namespace Whitmoor::Tools::SoundSynth
