#pragma once
// The single subscriber of a model that lives on the device (solo, replay, tutorial): remembered
// when it subscribes, fed directly and forgotten on disposal; and the listen and update streams
// those models share. Main thread.
#include <functional>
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

    // A local model's ListenMatch: on subscription the subscriber becomes the listener and at once
    // hears what `first` gives. Ending that subscription keeps the listener; only Clear forgets it.
    // Valid while this listener lives.
    Platform::Rx::Observable<Entities::MatchEntity> Listen(std::function<Entities::MatchEntity()> first) {
        return Platform::Rx::Observable<Entities::MatchEntity>(
            [this, first = std::move(first)](const Subscriber& subscriber) {
                Attach(subscriber);
                Send(first());
                return Platform::Rx::Disposable();
            });
    }

    // A local model's UpdateMatch: on subscription the listener hears a copy of the record as it
    // was at this call; the update's own sequence neither emits nor completes.
    Platform::Rx::Observable<Entities::MatchEntity> Reflect(const Entities::MatchEntity& match) {
        return Platform::Rx::Observable<Entities::MatchEntity>(
            [this, match = match.Clone()](const Subscriber&) {
                Send(match.Clone());
                return Platform::Rx::Disposable();
            });
    }

private:
    std::optional<Subscriber> _subscriber;
};

}  // namespace Whitmoor::Scripts::Match::Models
