#pragma once
// The single subscriber of a model that lives on the device (solo, replay, tutorial): remembered
// when it subscribes, fed directly and forgotten on disposal. Main thread.
#include <optional>
#include <utility>

#include "Platform/Rx/Observable.h"
#include "Scripts/Match/Entities/MatchEntity.h"

namespace Whitmoor::Scripts::Match::Models {

class LocalListener {
public:
    using Subscriber = Platform::Rx::Subscriber<Entities::MatchEntity>;

    void Attach(const Subscriber& subscriber) { _subscriber = subscriber; }
    void Clear() { _subscriber.reset(); }
    bool IsAttached() const { return _subscriber.has_value(); }

    // Nobody to deliver to before the first subscription or after disposal: the record is dropped.
    void Send(const Entities::MatchEntity& match) const {
        if (_subscriber) {
            // A copy, because the receiver may dispose the model (and clear this) while handling it.
            auto subscriber = *_subscriber;
            subscriber.OnNext(match);
        }
    }

private:
    std::optional<Subscriber> _subscriber;
};

}  // namespace Whitmoor::Scripts::Match::Models
