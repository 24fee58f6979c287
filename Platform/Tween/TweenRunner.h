#pragma once
// Advances every playing sequence by the frame's delta time; the frame loop calls Update once per
// frame (the engine passes its main scheduler's clock delta). Main thread only.

#include <cstddef>
#include <memory>
#include <vector>

namespace Whitmoor::Platform::Tween {

class Sequence;

class TweenRunner {
public:
    TweenRunner() = default;
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    // The runner of the frame loop, for the whole process.
    static TweenRunner& Main();

    // Sequences started during an update (by a callback, or the animation queue moving on) begin
    // moving from the next update. A negative delta counts as none.
    void Update(double deltaTime);
    // Sequences playing now.
    std::size_t PlayingCount() const;
    // Kills every sequence it drives (tests, shutdown).
    void KillAll();

private:
    friend class Sequence;
    void Register(const std::shared_ptr<Sequence>& sequence);
    // Forgets paused, completed and killed sequences; Play registers them again.
    void DropStopped();

    std::vector<std::shared_ptr<Sequence>> _sequences;
};

}  // namespace Whitmoor::Platform::Tween
