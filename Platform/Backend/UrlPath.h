#pragma once
// Addresses built from outside text: each segment of a slash-separated path percent-encoded, the
// slashes kept, so that no segment can reach another endpoint or climb out of its folder.

#include <string>

namespace Whitmoor::Platform::Backend {

std::string EncodePathSegments(const std::string& path);

}  // namespace Whitmoor::Platform::Backend
