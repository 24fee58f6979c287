#pragma once
// Fit-to-aspect resize for a picture shown in a frame: the picture keeps its aspect ratio and is
// scaled by the smaller of the width and height ratios, so it fits whole inside the frame.
#include <algorithm>

namespace Whitmoor::Scripts::Common::Extensions {

struct PictureSize {
    float Width = 0;
    float Height = 0;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// A picture without area cannot be fitted and yields an empty size.
inline PictureSize FixAspect(const PictureSize& picture, const PictureSize& frame) {
    if (picture.Width <= 0 || picture.Height <= 0) {
        return {};
    }
    const float scale = std::min(frame.Width / picture.Width, frame.Height / picture.Height);
    return {picture.Width * scale, picture.Height * scale};
}

}  // namespace Whitmoor::Scripts::Common::Extensions
