/*
 * Tells tablets from other devices by the screen's shape and physical diagonal.
 */
#include "Scripts/Common/DeviceUtil.h"

#include <algorithm>
#include <cmath>

namespace Whitmoor::Scripts::Common {

bool DeviceUtil::IsTablet(int widthPx, int heightPx, float dpi) {
    // The negated test also rejects a NaN dpi, which dpi <= 0 would let through.
    if (widthPx <= 0 || heightPx <= 0 || !(dpi > 0.0f)) {
        return false;
    }
    const double longer = std::max(widthPx, heightPx);
    const double shorter = std::min(widthPx, heightPx);
    const double widthInches = widthPx / static_cast<double>(dpi);
    const double heightInches = heightPx / static_cast<double>(dpi);
    const double diagonalInches = std::sqrt(widthInches * widthInches + heightInches * heightInches);
    // 2048 x 1536 at 264 dpi gives 1.33 and 9.7 inches: true.
    return longer / shorter < 2.0 && diagonalInches > 6.5;
}

}  // namespace Whitmoor::Scripts::Common
