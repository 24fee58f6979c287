#pragma once
// A rank match on the game test server with the match scene as one seat's client. The other seats
// are test players: a seat may play its own moves (written as that player's own client, from the
// record the server holds) and send heartbeats, or fall silent so that the server counts it
// disconnected and the scene's client, as master client, plays it. The wrappers serve one client
// per process, so a seat's write switches them to the seat's client and back before the scene runs
// again; the scene's listeners keep the client they started on.
#include "Tests/Scripts/Match/Scene/MatchSceneTestSupport.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Localization/TermTable.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Common/MatchInProgress/MatchInProgressManager.h"
#include "Scripts/Common/UI/PopUpCanvas.h"
#include "Scripts/Match/ConnectionStatus/ConnectionStatusModel.h"
#include "Scripts/Match/Models/OnlineMatchModel.h"
#include "Tests/Scripts/Match/Models/GameTestServer.h"
#include "Tests/Scripts/Match/Models/OnlineMatchTestSupport.h"

namespace Whitmoor::Tests::MatchSceneTesting {

using Scripts::Common::Constants;
using Scripts::Common::Extensions::GetDescription;

class OnlineSceneMatch {
public:
    static constexpr int NumPlayers = 4;

    // pickMe chooses the scene's seat from the first record.
    explicit OnlineSceneMatch(const std::function<std::string(const MatchEntity&)>& pickMe)
        : players(NumPlayers) {
        matchId = players.QueueIntoRankMatch();
        players.JoinAll(matchId);
        start = players.ReadMatch(players[0], matchId);
        myId = pickMe(start);
        players.ActAs(Me());
    }

    OnlinePlayer& Me() { return players.ById(myId); }
    OnlinePlayer& Seat(const std::string& id) { return players.ById(id); }
    std::vector<std::string> Others() const {
        std::vector<std::string> ids;
        for (const auto& [id, player] : start.Players) {
            if (id != myId) {
                ids.push_back(id);
            }
        }
        return ids;
    }

    // A fresh client process for the scene's seat (a restart makes a new one), with a title scene
    // to leave to and the process-wide pop-up.
    // autoplay: the AI takes the local seat's moves, as the client's autoplay does.
    MatchSceneClient& Open(bool isReturned, bool autoplay = false) {
        client.reset();
        client = std::make_unique<MatchSceneClient>(
            std::filesystem::path{}, autoplay, myId,
            [](const std::string& key) { return Platform::Localization::TermTable::Instance().Get(key); });
        client->App().Scenes().Register(std::string(MatchController::TitleSceneName),
                                        [](Platform::Engine::Scene&) {});
        client->Load([this, isReturned](MatchController& controller) {
            controller.SetOnlineMatchEssentialData(Constants::MatchType::Rank, NumPlayers, matchId,
                                                   isReturned, false);
        });
        if (Scripts::Common::UI::PopUpCanvas::Instance() == nullptr) {
            client->App().Scenes().Current()->AddRoot<Scripts::Common::UI::PopUpCanvas>();
        }
        EXPECT_TRUE(Pump([&] { return client->Latest().Id == matchId; })) << "the first record came";
        return *client;
    }
    MatchController& Controller() { return *client->controller; }
    const MatchEntity& Latest() { return client->Latest(); }

    // Frames that take no time on the scene's clock, until the condition holds (replies from the
    // server arrive on other threads); false after ten real seconds.
    bool Pump(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            WrapperTestEnvironment::Get().MainThread().RunDue();
            client->App().Step(0.0);
            std::this_thread::yield();
        }
        return true;
    }
    // Frames on the scene's clock. The scene's clock runs far ahead of real time, so at every
    // whole second of it (when the scene sends its heartbeats and counts their replies) every
    // request in flight is answered first, however slow the machine, and the snapshots its
    // writes set off get a few real milliseconds to land.
    void Frame() {
        const double before = client->Now();
        client->App().Step(MatchSceneClient::FrameSeconds);
        if (static_cast<long>(client->Now()) == static_cast<long>(before)) {
            WrapperTestEnvironment::Get().MainThread().RunDue();
            return;
        }
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (AnyRequestInFlight() && std::chrono::steady_clock::now() < limit) {
            WrapperTestEnvironment::Get().MainThread().RunDue();
            client->App().Step(0.0);
            std::this_thread::yield();
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
        while (std::chrono::steady_clock::now() < until) {
            WrapperTestEnvironment::Get().MainThread().RunDue();
            client->App().Step(0.0);
            std::this_thread::yield();
        }
    }
    bool AnyRequestInFlight() {
        for (std::size_t i = 0; i < players.Size(); ++i) {
            if (players[i].Client()->RequestsInFlight() != 0) {
                return true;
            }
        }
        return false;
    }
    void Run(double seconds) {
        const double end = client->Now() + seconds - 1e-9;
        while (client->Now() < end) {
            Frame();
        }
    }
    // Runs scene time until the condition holds; false when it did not within the time.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds) {
        const double end = client->Now() + maxSeconds;
        while (!done()) {
            if (client->Now() >= end) {
                return false;
            }
            Frame();
        }
        return true;
    }
    // Where the match stands, for failure messages.
    std::string Describe() {
        std::string text = Latest().Phase + " day " + std::to_string(Latest().Day) + " turn " +
                           (Latest().TurnPlayerId == myId ? "local" : Latest().TurnPlayerId) + "; by AI:";
        for (const auto& [key, ids] : Controller().BehavedAIs()) {
            text += " " + key + "=" + std::to_string(ids.size());
        }
        text += Controller().IsDisposed() ? "; disposed" : "";
        text += Controller().CanPlayerAct() ? "; player may act" : "";
        text += Controller().CanAIAct() ? "; AI may act" : "";
        return text;
    }
    bool MyMoveAllowed() { return Controller().CanPlayerAct() && client->ViewModel().IsMyTurn(); }
    bool At(Constants::MatchPhase phase, int day = 0) {
        return Latest().Phase == GetDescription(phase) && (day == 0 || Latest().Day == day);
    }

    // One heartbeat of a seat, written as that seat's client.
    void Heartbeat(const std::string& id) {
        players.ActAs(Seat(id));
        Scripts::Match::ConnectionStatus::ConnectionStatusModel model;
        EXPECT_TRUE(Await(model.UpdateIsAlive(matchId, id, Latest().Phase)).value_or(false));
        players.ActAs(Me());
    }
    // The server's clock moves on; the scene's seat and the given seats send a heartbeat after
    // it; the server's presence pass runs; the scene has the new statuses.
    void PresencePass(std::chrono::seconds advance, const std::vector<std::string>& alive) {
        auto& server = GameTestServer::Get();
        server.Advance(advance);
        Heartbeat(myId);
        for (const auto& id : alive) {
            Heartbeat(id);
        }
        server.Tick();
    }
    // A seat's own move: the rule applied to the record the server holds, written by its client.
    void PlaySeat(const std::string& id, const std::function<void(MatchEntity&)>& move) {
        auto match = players.ReadMatch(Seat(id), matchId);
        move(match);
        Scripts::Match::Models::OnlineMatchModel model(&WrapperTestEnvironment::Get().MainThread());
        EXPECT_TRUE(Await(model.UpdateMatch(match)).has_value()) << "seat " << id << " moved";
        players.ActAs(Me());
    }

    // The local player's taps: a free tile and the pop-up's confirm. The tile tapped.
    Scripts::Match::Entities::PositionEntity TapTileAndConfirm(
        const std::vector<Scripts::Match::Entities::TileEntity>& tiles) {
        EXPECT_FALSE(tiles.empty());
        if (tiles.empty()) {
            return {};
        }
        const auto tile = client->CentralTile(tiles);
        EXPECT_TRUE(client->TapTile(tile)) << "the pop-up opened for the tile";
        client->Tap(client->ConfirmPoint());
        return tile.Position;
    }
    // Runs until the local token has landed on the position (its jump may wait behind other
    // presentations), which writes the move;
    // then waits for the condition (the server's answer) on frames that take no time.
    bool AfterMyPlacement(const Scripts::Match::Entities::PositionEntity& position,
                          const std::function<bool()>& answered) {
        auto* token = Controller().TokenObject(myId);
        const auto world = position.GetWorldPosition();
        const bool jumped = RunUntil(
            [&] {
                const auto at = token->Board()->Position();
                return std::abs(at.x - world.x) < 1e-3f && std::abs(at.z - world.z) < 1e-3f;
            },
            20.0);
        Run(0.1);
        return jumped && Pump(answered);
    }

    OnlinePlayers players;
    std::string matchId;
    MatchEntity start;
    std::string myId;
    std::unique_ptr<MatchSceneClient> client;
};

}  // namespace Whitmoor::Tests::MatchSceneTesting
