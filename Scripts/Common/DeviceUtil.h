#pragma once
// Device checks that decide layout; pure functions of what the platform reports.

namespace Whitmoor::Scripts::Common {

class DeviceUtil {
public:
    // A tablet has a screen less elongated than 2:1 and a diagonal above 6.5 inches. Sizes or a dpi
    // that are not positive say nothing about the device and give false.
    static bool IsTablet(int widthPx, int heightPx, float dpi);
};

}  // namespace Whitmoor::Scripts::Common
