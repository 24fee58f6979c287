#pragma once
// A push message for the signed-in player, as the listen socket delivers it.

#include <string>

#include "Platform/Backend/Json.h"

namespace Whitmoor::Platform::Backend {

struct PushMessage {
    std::string Id;
    std::string From;
    std::string Title;
    std::string Body;
    Json Data = Json::object();
    std::string SentAt;
};

}  // namespace Whitmoor::Platform::Backend
