#pragma once
// The tutorial's match: starts from the fixed tutorial record, reflects the player's moves back
// like the solo model, plays the AI players' scripted moves and provisional votes when the tutorial
// screen asks on the message bus, and ends with a scripted final vote. Main thread.
#include <cstddef>
#include <functional>
#include <string>

#include "Platform/Rx/CompositeDisposable.h"
#include "Platform/Rx/IClock.h"
#include "Platform/Rx/IScheduler.h"
#include "Platform/Rx/MessageBroker.h"
#include "Platform/Rx/SerialDisposable.h"
#include "Scripts/Match/Models/IMatchModel.h"
#include "Scripts/Match/Models/LocalListener.h"

namespace Whitmoor::Scripts::Match::Models {

class TutorialMatchModel : public IMatchModel {
public:
    // One scripted AI action per tick; the tick after the last reports the end.
    static inline const Platform::Rx::Duration AITickInterval = Platform::Rx::Seconds(2);

    // Timers run on mainThread (the scene's scheduler, which must outlive the model); requests and
    // reports travel on broker (the process-wide bus when null).
    explicit TutorialMatchModel(Platform::Rx::IScheduler& mainThread,
                                Platform::Rx::MessageBroker* broker = nullptr);
    // Starts from a given record (tests).
    TutorialMatchModel(Entities::MatchEntity initializedMatch, Platform::Rx::IScheduler& mainThread,
                       Platform::Rx::MessageBroker* broker);
    ~TutorialMatchModel() override;
    TutorialMatchModel(const TutorialMatchModel&) = delete;
    TutorialMatchModel& operator=(const TutorialMatchModel&) = delete;

    Platform::Rx::Observable<Entities::MatchEntity> ListenMatch(const std::string& matchId) override;
    Platform::Rx::Observable<Entities::MatchEntity> UpdateMatch(
        const Entities::MatchEntity& matchEntity) override;
    // Forgets the listener, stops listening to the bus and stops a running AI loop.
    void Dispose() override;

    // Ends the tutorial the scripted way, whatever the player voted.
    void FinalVote(const Entities::MatchEntity& matchEntity, const std::string& voterId,
                   const std::string& votedId);
    // Changes and returns match: AI player 1 is the most voted, the voter wins.
    static Entities::MatchEntity ResultFinalVotes(Entities::MatchEntity match, const std::string& voterId,
                                                  const std::string& votedId);

    const Entities::MatchEntity& InitializedMatch() const { return _initializedMatch; }
    const Entities::MatchEntity& CurrentMatch() const { return _currentMatch; }

private:
    void StartAIMoves(int scenario);
    void StartAIProvisionalVotes(int scenario);
    // One of the scripted actions per tick on the scene's scheduler, then the end report each tick.
    void StartAILoop(std::size_t actions, std::function<void(Entities::MatchEntity&)> act,
                     std::function<void()> reportEnd);
    void Publish(Entities::MatchEntity match);

    Entities::MatchEntity _initializedMatch;
    Entities::MatchEntity _currentMatch;
    LocalListener _listener;
    Platform::Rx::SerialDisposable _loopDisposable;
    Platform::Rx::CompositeDisposable _compositeDisposable;
    Platform::Rx::IScheduler& _mainThread;
    Platform::Rx::MessageBroker& _broker;
};

}  // namespace Whitmoor::Scripts::Match::Models
