#pragma once
// A pop-up button's label and what pressing it does; fixed once made.

#include <functional>
#include <string>
#include <utility>

namespace Whitmoor::Scripts::Common::UI {

class PopUpAction {
public:
    PopUpAction(std::string title, std::function<void()> action)
        : _title(std::move(title)), _action(std::move(action)) {}

    const std::string& Title() const { return _title; }
    const std::function<void()>& Action() const { return _action; }

private:
    std::string _title;
    std::function<void()> _action;
};

}  // namespace Whitmoor::Scripts::Common::UI
