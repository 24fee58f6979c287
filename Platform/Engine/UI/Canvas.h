#pragma once
// The root of one UI tree: fills the reference canvas (1920 x 1080), and orders itself among the
// scene's other canvases by its sort order (higher on top). Main thread only.

#include <string>
#include <utility>

#include "Platform/Engine/Scene/Node.h"

namespace Whitmoor::Platform::Engine {

class Canvas : public Node {
public:
    explicit Canvas(std::string name = {}, int sortOrder = 0) : Node(std::move(name)) {
        Stretch();
        SetSortOrder(sortOrder);
    }
};

}  // namespace Whitmoor::Platform::Engine
