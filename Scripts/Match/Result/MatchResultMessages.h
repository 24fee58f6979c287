#pragma once
// Connects a result controller to the bus messages of the scene that owns it: the scene's start
// message (a MatchType field) and its result message (IsReplay, MatchEntity, MyId). A template, so
// the result screens need not know where the scene declares them. Main thread.

#include "Platform/Rx/CompositeDisposable.h"
#include "Platform/Rx/IScheduler.h"
#include "Platform/Rx/MessageBroker.h"
#include "Scripts/Match/Result/MatchResultController.h"

namespace Whitmoor::Scripts::Match::Result {

template <class InitMessage, class ResultMessage>
Platform::Rx::Disposable BindMatchResultMessages(MatchResultController& controller,
                                                 Platform::Rx::MessageBroker& broker,
                                                 Platform::Rx::IScheduler& mainThread) {
    Platform::Rx::CompositeDisposable subscriptions;
    auto* target = &controller;
    subscriptions.Add(
        broker.Receive<InitMessage>().ObserveOn(mainThread).Subscribe([target](const InitMessage& message) {
            target->OnMatchResultInit(message.MatchType);
        }));
    subscriptions.Add(broker.Receive<ResultMessage>()
                          .ObserveOn(mainThread)
                          .Subscribe([target](const ResultMessage& message) {
                              target->OnMatchResult(message.IsReplay, message.MatchEntity, message.MyId);
                          }));
    return subscriptions.AsDisposable();
}

}  // namespace Whitmoor::Scripts::Match::Result
