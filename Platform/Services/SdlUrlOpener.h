#pragma once
// Opens addresses with the desktop's default handler (SDL_OpenURL). Main thread.

#include <string>

#include "Platform/Services/IUrlOpener.h"

namespace Whitmoor::Platform::Services {

class SdlUrlOpener final : public IUrlOpener {
public:
    bool OpenUrl(const std::string& url) override;
};

}  // namespace Whitmoor::Platform::Services
