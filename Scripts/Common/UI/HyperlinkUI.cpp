/*
 * Turns a click on a link in the text into a call of the opener, once the address has passed a
 * check of its prefix.
 */
#include "Scripts/Common/UI/HyperlinkUI.h"

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include <utility>

namespace Whitmoor::Scripts::Common::UI {

HyperlinkUI::HyperlinkUI(std::string name, std::string text) : Text(std::move(name), std::move(text)) {
    SetBlocksPointer(true);
    _opener = [](const std::string& address) {
        if (SDL_OpenURL(address.c_str()) != 0) {
            spdlog::warn("Cannot open {}: {}", address, SDL_GetError());
        }
    };
}

bool HyperlinkUI::IsOpenableAddress(std::string_view address) {
    for (std::string_view scheme : {"https://", "http://", "mailto:"}) {
        if (address.size() > scheme.size() && address.substr(0, scheme.size()) == scheme) {
            return true;
        }
    }
    return false;
}

void HyperlinkUI::OnPointerClick(const Platform::Engine::PointerEventData& event) {
    const auto link = LinkAt(event.position);
    if (!link) {
        return;
    }
    if (!IsOpenableAddress(*link)) {
        spdlog::warn("Not opening the link {}: not a web or mail address", *link);
        return;
    }
    // SetOpener may have stored an empty function, and calling that would throw; the click then
    // does nothing.
    if (_opener) {
        _opener(*link);
    }
}

}  // namespace Whitmoor::Scripts::Common::UI
