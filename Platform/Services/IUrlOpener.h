#pragma once
// Opens an address outside the app (the browser). Injected wherever a screen opens one, so tests
// never open a browser. Main thread.

#include <string>

namespace Whitmoor::Platform::Services {

class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    // False when the system could not open it.
    virtual bool OpenUrl(const std::string& url) = 0;
};

}  // namespace Whitmoor::Platform::Services
