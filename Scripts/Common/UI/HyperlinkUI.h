#pragma once
// A rich text whose <link="..."> parts open in the browser when tapped. Only web and mail
// addresses are opened: a link is text from a table, but it still should not launch anything
// else. Main thread only.

#include <functional>
#include <string>
#include <string_view>

#include "Platform/Engine/UI/PointerHandlers.h"
#include "Platform/Engine/UI/Text.h"

namespace Whitmoor::Scripts::Common::UI {

class HyperlinkUI : public Platform::Engine::Text, public Platform::Engine::IPointerClickHandler {
public:
    using Opener = std::function<void(const std::string&)>;

    explicit HyperlinkUI(std::string name = {}, std::string text = {});

    // How addresses are opened (the system browser by default).
    void SetOpener(Opener opener) { _opener = std::move(opener); }
    static bool IsOpenableAddress(std::string_view address);

    void OnPointerClick(const Platform::Engine::PointerEventData& event) override;

private:
    Opener _opener;
};

}  // namespace Whitmoor::Scripts::Common::UI
