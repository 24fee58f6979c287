// The preparation controller loads the match scene and hands each message's data to the scene's
// controller before that controller starts, for any number of matches in a row.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Platform/Rx/MainThreadScheduler.h"
#include "Platform/Rx/MessageBroker.h"
#include "Scripts/Common/Controller/IMatchEssentialDataReceiver.h"
#include "Scripts/Common/Controller/PrepareMatchController.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace {

using namespace Whitmoor::Scripts::Common::Controller;
using Whitmoor::Platform::Engine::Node;
using Whitmoor::Platform::Engine::Scene;
using Whitmoor::Platform::Engine::Testing::HeadlessApp;
using MatchType = Whitmoor::Scripts::Common::Constants::MatchType;
using MapType = Whitmoor::Scripts::Title::Common::Rules::MapType;

// Records what it was given and whether that came before its own start.
struct Received {
    std::string call;
    std::optional<MatchType> type;
    int numPlayers = 0;
    std::string matchId;
    std::string difficulty;
    std::optional<MapType> map;
    int totalSteps = 0;
    bool isReturned = false;
    bool showEmoji = false;
    bool beforeStart = false;
};

class FakeMatchController : public Node, public IMatchEssentialDataReceiver {
public:
    explicit FakeMatchController(std::vector<Received>* log) : Node("MatchController"), _log(log) {}

    void SetOnlineMatchEssentialData(MatchType type, int numPlayers, const std::string& matchId,
                                     bool isReturned, bool showEmoji) override {
        Received& r = Log("online", type);
        r.numPlayers = numPlayers;
        r.matchId = matchId;
        r.isReturned = isReturned;
        r.showEmoji = showEmoji;
    }
    void SetSoloMatchEssentialData(int numPlayers, const std::string& difficulty, MapType map) override {
        Received& r = Log("solo", MatchType::Solo);
        r.numPlayers = numPlayers;
        r.difficulty = difficulty;
        r.map = map;
    }
    void SetReplayMatchEssentialData(const std::string& matchId, int totalSteps) override {
        Received& r = Log("replay", MatchType::Replay);
        r.matchId = matchId;
        r.totalSteps = totalSteps;
    }
    void SetTutorialData() override { Log("tutorial", MatchType::Tutorial).numPlayers = 6; }

protected:
    void Start() override { _started = true; }

private:
    Received& Log(std::string call, MatchType type) {
        Received& received = _log->emplace_back();
        received.call = std::move(call);
        received.type = type;
        received.beforeStart = !_started;
        return received;
    }
    std::vector<Received>* _log;
    bool _started = false;
};

class PrepareMatchControllerTest : public ::testing::Test {
protected:
    PrepareMatchControllerTest() {
        auto& app = _headless.App();
        app.Scenes().Register(PrepareMatchController::MatchSceneName,
                              [this](Scene& scene) { scene.AddRoot<FakeMatchController>(&_log); });
        app.Scenes().Current()->AddRoot<PrepareMatchController>(app.Scheduler(), &_broker);
        _headless.Frames(1);
    }

    // The message reaches the controller on the next frame, the scene loads on the one after.
    template <class Message>
    const Received& Prepare(const Message& message) {
        const std::size_t before = _log.size();
        _broker.Publish(message);
        _headless.Frames(3);
        EXPECT_EQ(_log.size(), before + 1) << "the match controller was not handed the data exactly once";
        return _log.back();
    }

    HeadlessApp _headless;
    Whitmoor::Platform::Rx::MessageBroker _broker;
    std::vector<Received> _log;
};

TEST_F(PrepareMatchControllerTest, EachMessageReachesTheMatchControllerBeforeItStarts) {
    const Received& solo = Prepare(PrepareSoloMatchMessage{"Easy", 5, MapType::Map5A});
    EXPECT_EQ(solo.call, "solo");
    EXPECT_EQ(solo.numPlayers, 5);
    EXPECT_EQ(solo.difficulty, "Easy");
    EXPECT_EQ(solo.map, MapType::Map5A);
    EXPECT_TRUE(solo.beforeStart) << "the setter must run before the controller's start";

    const Received& replay = Prepare(PrepareReplayMatchMessage{"m-1", 37});
    EXPECT_EQ(replay.call, "replay");
    EXPECT_EQ(replay.matchId, "m-1");
    EXPECT_EQ(replay.totalSteps, 37);
    EXPECT_TRUE(replay.beforeStart);

    const Received& online = Prepare(PrepareOnlineMatchMessage{"m-2", MatchType::Room, 4, true, false});
    EXPECT_EQ(online.call, "online");
    EXPECT_EQ(online.type, MatchType::Room);
    EXPECT_EQ(online.numPlayers, 4);
    EXPECT_EQ(online.matchId, "m-2");
    EXPECT_TRUE(online.isReturned);
    EXPECT_FALSE(online.showEmoji);

    const Received& tutorial = Prepare(PrepareTutorialMatchMessage{});
    EXPECT_EQ(tutorial.call, "tutorial");
    EXPECT_EQ(tutorial.numPlayers, 6);
    EXPECT_TRUE(tutorial.beforeStart);
}

TEST_F(PrepareMatchControllerTest, SurvivesTheSceneLoadsItAsksFor) {
    Prepare(PrepareSoloMatchMessage{"Easy", 4, MapType::Map4A});
    ASSERT_NE(PrepareMatchController::Instance(), nullptr) << "the controller must live across scene loads";
    // Loading another scene (the title) and back keeps it and hands over nothing stale.
    _headless.App().Scenes().LoadScene("Test");
    _headless.Frames(2);
    EXPECT_EQ(_log.size(), 1U) << "a scene load it did not ask for must not reach a match controller";
    ASSERT_NE(PrepareMatchController::Instance(), nullptr);
    EXPECT_EQ(Prepare(PrepareSoloMatchMessage{"Easy", 6, MapType::Map6C}).map, MapType::Map6C);
}

}  // namespace
