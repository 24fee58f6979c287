#pragma once
// A board set up as in a match at night, for benchmarks: map 6A's twelve tiles, six tokens in the
// seat colours, the fog drifting, the night light, a red light over the first token, a picked and
// a highlighted tile. Other benchmarks (the whole match scene) build on it. Main thread only.

#include <glm/glm.hpp>

namespace Whitmoor::Platform::Engine::Board {
class BoardScene;
}  // namespace Whitmoor::Platform::Engine::Board

namespace Whitmoor::Bench {

struct NightBoardPoses {
    // The day camera of map 6A, and the night close-up over the first token.
    glm::vec3 dayPosition{0.0f};
    glm::vec3 dayAngles{0.0f};
    glm::vec3 nightPosition{0.0f};
    glm::vec3 nightAngles{0.0f};
};

// Fills the scene (its textures already loaded) and leaves the camera at the day position.
NightBoardPoses BuildNightBoard(Platform::Engine::Board::BoardScene& scene);

}  // namespace Whitmoor::Bench
