#pragma once
// Anything a sequence can place on its timeline: a tween or a nested sequence. An item is driven
// by the one sequence it was placed in, on the main thread.

#include <memory>
#include <stdexcept>
#include <vector>

namespace Whitmoor::Platform::Tween {

class Tweenable : public std::enable_shared_from_this<Tweenable> {
public:
    virtual ~Tweenable() = default;

    // Seconds from the item's start to its end.
    virtual double Length() const = 0;
    // Shows the item as it is `time` seconds after its start (0..Length). The first call captures
    // the start values of tweens that read them from their target.
    virtual void GoTo(double time) = 0;
    // Goes back to before the start, for an enclosing loop that plays it again; captured start
    // values are kept, so every round starts from the same place.
    virtual void Rewind() {}
    // Fixes the item for playing and adds the times (offset by `offset`) at which it runs
    // callbacks, so that the enclosing sequence can stop there and keep callbacks in time order.
    virtual void Prepare(double offset, std::vector<double>& callbackTimes) {
        (void)offset;
        (void)callbackTimes;
    }

    // Marks the item as placed; an item plays in one place only.
    void Place() {
        if (_placed) {
            throw std::logic_error("A tween or sequence can be placed in one sequence only");
        }
        _placed = true;
    }
    bool IsPlaced() const { return _placed; }

private:
    bool _placed = false;
};

}  // namespace Whitmoor::Platform::Tween
