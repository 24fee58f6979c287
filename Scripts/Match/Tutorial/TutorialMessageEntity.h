#pragma once
// One explanation message of a tutorial step: its localised text and where it is shown.
#include <string>

#include "Scripts/Match/Tutorial/MessagePositionType.h"

namespace Whitmoor::Scripts::Match::Tutorial {

struct TutorialMessageEntity {
    std::string Message;
    MessagePositionType PositionType = MessagePositionType::Middle;
};

}  // namespace Whitmoor::Scripts::Match::Tutorial
